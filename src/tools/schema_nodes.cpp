/*
 * Turns short C++ lists into JSON Schema trees for tool arguments and results. Most builders go
 * through schema_node, which writes its pairs one after another, and string_array, which makes the
 * required and enum lists. Larger schemas come from nesting these calls, inner nodes first.
 * SharedSchemaNodes holds ready-made leaves and hands out copies, so a builder may move or extend
 * what it receives without touching the stored node.
 */
#include "tools/schema_nodes.h"

namespace vantrel::tools {

Json schema_node(std::initializer_list<std::pair<std::string_view, Json>> members) {
    Json node = Json::object();
    // Elements of an initializer_list are const, so each value is copied here even when the caller
    // moved it into the pair. A repeated key keeps the last value.
    for (const auto& [key, value] : members) node[std::string(key)] = value;
    return node;
}

Json string_array(std::initializer_list<std::string_view> texts) {
    Json array = Json::array();
    for (std::string_view text : texts) array.push_back(std::string(text));
    return array;
}

Json object_schema(Json properties, std::initializer_list<std::string_view> required) {
    Json schema = Json::object();
    schema["type"] = "object";
    // Assigned directly rather than through schema_node, so the property tree is moved and not
    // copied.
    schema["properties"] = std::move(properties);
    schema["required"] = string_array(required);
    schema["additionalProperties"] = false;
    return schema;
}

Json open_object_schema(Json properties, std::initializer_list<std::string_view> required) {
    return schema_node(
        {{"type", "object"}, {"properties", std::move(properties)}, {"required", string_array(required)}});
}

Json required_first_object_schema(Json properties, std::initializer_list<std::string_view> required) {
    return schema_node(
        {{"type", "object"}, {"required", string_array(required)}, {"properties", std::move(properties)}});
}

Json typed_schema(std::string_view type) { return schema_node({{"type", type}}); }

Json nullable_schema(std::string_view type) { return schema_node({{"type", string_array({type, "null"})}}); }

Json const_schema(Json value) { return schema_node({{"const", std::move(value)}}); }

SharedSchemaNodes::SharedSchemaNodes()
    : string_(schema_node({{"type", "string"}})),
      number_(schema_node({{"type", "number"}})),
      positive_integer_(schema_node({{"type", "integer"}, {"minimum", 1u}})),
      any_object_(schema_node({{"type", "object"}})),
      uuid_(schema_node({{"type", "string"}, {"format", "uuid"}})),
      boolean_(schema_node({{"type", "boolean"}})) {}

// Both bounds are inclusive: ("integer", 1u, 4u) admits 1 and 4 but not 0 or 5.
Json bounded_schema(std::string_view type, Json minimum, Json maximum) {
    return schema_node({{"type", type}, {"minimum", std::move(minimum)}, {"maximum", std::move(maximum)}});
}

Json enum_schema(std::initializer_list<std::string_view> values) {
    return schema_node({{"enum", string_array(values)}});
}

Json array_schema(Json items) { return schema_node({{"type", "array"}, {"items", std::move(items)}}); }

Json revised_project_properties(const SharedSchemaNodes& nodes,
                                std::initializer_list<std::pair<std::string_view, Json>> more) {
    Json properties =
        schema_node({{"projectId", nodes.uuid_schema()}, {"expectedRevision", nodes.positive_integer_schema()}});
    // Added after the two fixed keys, so a repeated key in `more` replaces the fixed node. Nothing
    // becomes required here; the caller names the required keys in the wrapper it picks.
    for (const auto& [key, node] : more) properties[std::string(key)] = node;
    return properties;
}

// With no properties and additionalProperties false, only the empty object fits.
Json no_arguments_schema() { return object_schema(Json::object(), {}); }

Json single_uuid_argument_schema(const SharedSchemaNodes& nodes, std::string_view name) {
    return object_schema(schema_node({{name, nodes.uuid_schema()}}), {name});
}

Json project_and_asset_schema(const SharedSchemaNodes& nodes) {
    return object_schema(schema_node({{"projectId", nodes.uuid_schema()}, {"assetId", nodes.string_schema()}}),
                         {"projectId", "assetId"});
}

}  // namespace vantrel::tools
