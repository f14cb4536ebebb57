#pragma once
// The building blocks of every tool's input and result schemas: the shared
// leaf nodes and the object wrappers.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"

namespace vantrel::tools {

// An object node with members in the order given. Keeps the number kinds of
// its values: write 1u for an integer bound and 1.0 for a decimal one.
Json schema_node(std::initializer_list<std::pair<std::string_view, Json>> members);

// A JSON array of the texts, in the order given.
Json string_array(std::initializer_list<std::string_view> texts);

// {"type": "object", "properties", "required", "additionalProperties": false}.
// Does not check that the required names are properties.
Json object_schema(Json properties, std::initializer_list<std::string_view> required);

// {"type": "object", "properties", "required"} without additionalProperties:
// an object node that lets members it does not name pass.
Json open_object_schema(Json properties, std::initializer_list<std::string_view> required);

// {"type": "object", "required", "properties"}: also open, in the key order
// of result schemas and of the timeline's nodes.
Json required_first_object_schema(Json properties, std::initializer_list<std::string_view> required);

// {"type": type}
Json typed_schema(std::string_view type);
// {"type": [type, "null"]}
Json nullable_schema(std::string_view type);
// {"const": value}
Json const_schema(Json value);

// The nodes shared by many tools, built once per catalogue; each use takes
// its own copy so no two descriptors share storage.
class SharedSchemaNodes {
public:
    SharedSchemaNodes();
    Json string_schema() const { return string_; }
    Json number_schema() const { return number_; }
    Json positive_integer_schema() const { return positive_integer_; }
    Json any_object_schema() const { return any_object_; }
    Json uuid_schema() const { return uuid_; }
    Json boolean_schema() const { return boolean_; }

private:
    Json string_;
    Json number_;
    Json positive_integer_;
    Json any_object_;
    Json uuid_;
    Json boolean_;
};

// {"type", "minimum", "maximum"}; the bounds keep the kind they are given.
Json bounded_schema(std::string_view type, Json minimum, Json maximum);

// {"enum": [values]} without a type keyword.
Json enum_schema(std::initializer_list<std::string_view> values);
// {"type": "array", "items": items}.
Json array_schema(Json items);

// projectId and expectedRevision followed by `more`: the head of the
// properties of a tool that changes a project under the revision check.
Json revised_project_properties(const SharedSchemaNodes& nodes,
                                std::initializer_list<std::pair<std::string_view, Json>> more);

// The arguments of a tool without any: {} properties, [] required.
Json no_arguments_schema();
// The arguments of a tool that takes exactly one required UUID member.
Json single_uuid_argument_schema(const SharedSchemaNodes& nodes, std::string_view name);
// A required projectId (a UUID) and a required assetId (any text).
Json project_and_asset_schema(const SharedSchemaNodes& nodes);

}  // namespace vantrel::tools
