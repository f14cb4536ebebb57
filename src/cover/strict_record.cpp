/*
 * Converts single JSON values to C++ scalars and builds the error texts for values that are
 * refused. Each public reader tests the kind of the value before it calls get, so a mismatch comes
 * back as an Error instead of an exception. A wrong kind goes through wrong_type, which describes
 * the value and passes the sentence to reader_error, where the path is appended. Nothing here
 * keeps state between calls.
 */
#include "cover/strict_record.h"

#include <limits>

namespace vantrel::cover {

namespace {

// What a value is, as a message shows it: its kind and, for scalars, its text.
std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
        case Json::value_t::number_unsigned:
        case Json::value_t::number_integer: return "integer `" + value.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
        // The replace handler keeps dump from throwing on invalid UTF-8, so a malformed text can
        // still be shown in the message.
        case Json::value_t::string: return "text " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
        case Json::value_t::array: return "a list";
        default: return "an object";
    }
}

// Tells a wrong kind from a wrong range: 1.5 or a text ends in wrong_type, while -1 or a number
// too large for Integer is an invalid value.
template <typename Integer>
Result<Integer> read_unsigned(const Json& value, std::string_view path, std::string_view expected) {
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        // For a 32-bit Integer 4294967295 passes and 4294967296 is refused; for a 64-bit one the
        // test always holds.
        if (number <= std::numeric_limits<Integer>::max()) return static_cast<Integer>(number);
        return reader_error("invalid value: integer `" + value.dump() + "`, expected " + std::string(expected), path);
    }
    // is_number_integer is true of unsigned values too, so this test must stay second; what
    // reaches it is held as signed, as the parser does with negative numbers.
    if (value.is_number_integer())
        return reader_error("invalid value: integer `" + value.dump() + "`, expected " + std::string(expected), path);
    return wrong_type(value, path, expected);
}

}  // namespace

Error reader_error(std::string what, std::string_view path) {
    if (path.empty()) return Error(std::move(what));
    return Error(std::move(what) + " at `" + std::string(path) + "`");
}

Error wrong_type(const Json& found, std::string_view path, std::string_view expected) {
    return reader_error("invalid type: found " + describe(found) + ", expected " + std::string(expected), path);
}

std::string member_path(std::string_view path, std::string_view name) {
    if (path.empty()) return std::string(name);
    return std::string(path) + "." + std::string(name);
}

std::string element_path(std::string_view path, std::size_t index) {
    return std::string(path) + "[" + std::to_string(index) + "]";
}

std::string quoted_names(const std::vector<std::string_view>& names) {
    std::string text;
    for (const std::string_view name : names) {
        if (!text.empty()) text += ", ";
        text += "`" + std::string(name) + "`";
    }
    return text;
}

Result<std::uint32_t> read_u32(const Json& value, std::string_view path) {
    return read_unsigned<std::uint32_t>(value, path, "an integer from 0 to 4294967295");
}

Result<std::uint64_t> read_u64(const Json& value, std::string_view path) {
    return read_unsigned<std::uint64_t>(value, path, "an integer from 0 to 18446744073709551615");
}

Result<double> read_number(const Json& value, std::string_view path) {
    if (!value.is_number()) return wrong_type(value, path, "a number");
    return value.get<double>();
}

Result<std::string> read_text(const Json& value, std::string_view path) {
    if (!value.is_string()) return wrong_type(value, path, "a text");
    return value.get<std::string>();
}

Result<bool> read_boolean(const Json& value, std::string_view path) {
    if (!value.is_boolean()) return wrong_type(value, path, "a boolean");
    return value.get<bool>();
}

}  // namespace vantrel::cover
