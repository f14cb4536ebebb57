/*
 * Walks a JSON value and its schema side by side and returns the first violation as an error.
 * validate_tool_arguments settles anyOf, const, enum and type for a node, then hands the value to
 * the check for its kind. The object and array checks call back into it for members and elements,
 * lengthening the path as they go down. No state is kept between calls, and neither the value nor
 * the schema is changed.
 */
#include "tools/tool_argument_validation.h"

#include <string>

#include "base/number_text.h"
#include "base/uuid.h"

namespace vantrel::tools {
namespace {

std::string member_path(std::string_view path, std::string_view name) {
    std::string result(path);
    result += '.';
    result += name;
    return result;
}

// Indexes count from zero, so the third section of a plan reads "input.plan.sections[2]" when the
// root is "input".
std::string element_path(std::string_view path, std::size_t index) {
    return std::string(path) + "[" + std::to_string(index) + "]";
}

bool has_type(const Json& value, std::string_view type) {
    if (type == "null") return value.is_null();
    if (type == "boolean") return value.is_boolean();
    if (type == "string") return value.is_string();
    if (type == "number") return value.is_number();
    // Goes by how the number is stored, not by its value: 3 passes, while 3.0 is a float and fits
    // only "number".
    if (type == "integer") return value.is_number_integer();
    if (type == "array") return value.is_array();
    if (type == "object") return value.is_object();
    return false;  // an unknown type word admits nothing
}

// Integers convert to the nearest double, as the bounds do.
double as_double(const Json& number) {
    // Unsigned values are tested first because they also count as integers, and one above the
    // signed 64-bit maximum would not survive the signed read below.
    if (number.is_number_unsigned()) return static_cast<double>(number.get<std::uint64_t>());
    if (number.is_number_integer()) return static_cast<double>(number.get<std::int64_t>());
    return number.get<double>();
}

// A count bound: a non-negative integer; a float or negative bound is ignored.
const Json* item_limit(const Json& schema) {
    const Json* limit = json_member(schema, "maxItems");
    if (!limit || !limit->is_number_integer()) return nullptr;
    // The unsigned test guards the signed read, so a large unsigned limit is not mistaken for a
    // negative one.
    if (!limit->is_number_unsigned() && limit->get<std::int64_t>() < 0) return nullptr;
    return limit;
}

Result<void> check_number(const Json& value, const Json& schema, std::string_view path) {
    // Both bounds are inclusive: with a minimum of 1, the value 1 passes and 0 fails. A bound that
    // is not a number is skipped.
    const double number = as_double(value);
    if (const Json* minimum = json_member(schema, "minimum"); minimum && minimum->is_number()) {
        const double bound = as_double(*minimum);
        if (number < bound) return Error(std::string(path) + " must be >= " + f64_to_string(bound));
    }
    if (const Json* maximum = json_member(schema, "maximum"); maximum && maximum->is_number()) {
        const double bound = as_double(*maximum);
        if (number > bound) return Error(std::string(path) + " must be <= " + f64_to_string(bound));
    }
    return {};
}

Result<void> check_string(const Json& value, const Json& schema, std::string_view path) {
    const std::string* format = json_string_member(schema, "format");
    // "uuid" is the only format enforced; a string with another format passes unchecked.
    if (format && *format == "uuid" && !parse_uuid(value.get_ref<const std::string&>()))
        return new_schema_validation_error(std::string(path) + " must be a UUID",
                                           Error("not 32 hexadecimal digits in a UUID text form"));
    return {};
}

Result<void> check_object(const Json& value, const Json& schema, std::string_view path) {
    // Missing members are looked for before present ones are checked, so an object with both
    // faults reports the missing one, in the order of the required list.
    if (const Json* required = json_member(schema, "required"); required && required->is_array()) {
        for (const Json& name : *required) {
            if (!name.is_string()) continue;
            const auto& text = name.get_ref<const std::string&>();
            if (!json_member(value, text)) return Error("Missing required parameter: " + member_path(path, text));
        }
    }
    const Json* properties = json_member(schema, "properties");
    if (properties && !properties->is_object()) properties = nullptr;
    const Json* additional = json_member(schema, "additionalProperties");
    // Only a literal false closes the object; true, a schema node or no keyword at all lets
    // unnamed keys pass.
    const bool closed = additional && additional->is_boolean() && !additional->get<bool>();
    for (const auto& [key, member] : value.items()) {
        // Without usable properties no key has a node, so a closed object then refuses its first
        // key.
        if (const Json* node = properties ? json_member(*properties, key) : nullptr) {
            TRY(validate_tool_arguments(member, *node, member_path(path, key)));
        } else if (closed) {
            return Error("Unknown parameter: " + member_path(path, key));
        }
    }
    return {};
}

Result<void> check_array(const Json& value, const Json& schema, std::string_view path) {
    // The count is checked before the walk, so an array that is too long fails without its
    // elements being visited. With maxItems 3, three elements pass and four fail.
    if (const Json* limit = item_limit(schema); limit && value.size() > limit->get<std::uint64_t>())
        return Error(std::string(path) + " has too many items");
    if (const Json* items = json_member(schema, "items")) {
        for (std::size_t i = 0; i < value.size(); ++i)
            TRY(validate_tool_arguments(value[i], *items, element_path(path, i)));
    }
    return {};
}

}  // namespace

Error new_schema_validation_error(std::string message, Error parser_error) {
    return std::move(parser_error).wrap(std::move(message));
}

Result<void> validate_tool_arguments(const Json& value, const Json& schema, std::string_view path) {
    // A schema that is not an object sets no limits, so the value passes.
    if (!schema.is_object()) return {};

    // The first alternative that fits settles the whole node; the faults of
    // the others are dropped.
    if (const Json* any_of = json_member(schema, "anyOf"); any_of && any_of->is_array()) {
        for (const Json& alternative : *any_of)
            if (validate_tool_arguments(value, alternative, path).ok()) return {};
        // An empty anyOf list also ends here, since no alternative could fit.
        return Error(std::string(path) + " matches no allowed schema");
    }
    if (const Json* constant = json_member(schema, "const"); constant && !json_values_equal(value, *constant))
        return Error(std::string(path) + " must equal " + to_compact_json(*constant));
    if (const Json* choices = json_member(schema, "enum"); choices && choices->is_array()) {
        bool found = false;
        // Once a choice matches, the later ones are no longer compared. An empty list leaves found
        // false and refuses the value.
        for (const Json& choice : *choices) found = found || json_values_equal(value, choice);
        if (!found) return Error(std::string(path) + " must be one of " + to_compact_json(*choices));
    }
    if (const std::string* type = json_string_member(schema, "type"); type && !has_type(value, *type))
        return Error(std::string(path) + " must be " + *type);

    // The value's own kind picks the check, not the schema's type word. A node without a type
    // therefore applies minimum to numbers and ignores it for strings.
    if (value.is_number()) return check_number(value, schema, path);
    if (value.is_string()) return check_string(value, schema, path);
    if (value.is_object()) return check_object(value, schema, path);
    if (value.is_array()) return check_array(value, schema, path);
    // Null and booleans have no further keywords to meet.
    return {};
}

}  // namespace vantrel::tools
