/*
 * Reads single arguments out of a command's JSON object. Each reader looks the key up first, then
 * checks the type, and builds its errors with the two shared helpers so that the wording stays the
 * same.
 */
#include "desktop/command_arguments.h"

#include "base/number_parse.h"

namespace vantrel::desktop {
namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

Error missing_key(std::string_view command, std::string_view key) {
    return Error("command " + std::string(command) + ": missing required key " + std::string(key));
}

Error wrong_type(std::string_view command, std::string_view key, std::string_view expected) {
    return Error("command " + std::string(command) + ": key " + std::string(key) + " must be " +
                 std::string(expected));
}

}  // namespace

Result<Json> command_value(const Json& args, std::string_view command, std::string_view key) {
    const Json* member = json_member(args, key);
    // Only an absent key fails; a member that is null is returned as JSON null.
    if (!member) return missing_key(command, key);
    return *member;
}

Result<std::string> command_string(const Json& args, std::string_view command, std::string_view key) {
    const Json* member = json_member(args, key);
    if (!member) return missing_key(command, key);
    if (!member->is_string()) return wrong_type(command, key, "a string");
    return member->get<std::string>();
}

Result<std::optional<std::uint64_t>> command_optional_u64(const Json& args, std::string_view command,
                                                          std::string_view key) {
    const Json* member = json_member(args, key);
    if (!member || member->is_null()) return std::optional<std::uint64_t>();
    // Parsed JSON text 5 is stored as unsigned and passes; -5, 5.0 and "5" are refused and never
    // converted.
    if (!member->is_number_unsigned()) return wrong_type(command, key, "an unsigned integer");
    return std::optional<std::uint64_t>(member->get<std::uint64_t>());
}

Result<std::uint64_t> command_channel(const Json& args, std::string_view command, std::string_view key) {
    const Json* member = json_member(args, key);
    if (!member) return missing_key(command, key);
    const std::string* text = member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
    if (!text || !text->starts_with(kChannelPrefix)) return wrong_type(command, key, "a channel");
    // The 12 characters of the prefix are cut off and the rest must parse as a number:
    // "__CHANNEL__:7" gives 7. A failed parse is reported as a wrong type, so its own error is not
    // shown.
    auto number = parse_u64(std::string_view(*text).substr(kChannelPrefix.size()));
    if (!number.ok()) return wrong_type(command, key, "a channel");
    return *number;
}

}  // namespace vantrel::desktop
