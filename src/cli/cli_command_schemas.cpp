/*
 * Builds the input schemas of the commands that have no catalogue tool. cli_command_schema passes
 * a two-word command to schema_of, which picks the command's own properties and lets
 * command_schema wrap them with the shared ones. The group listing is a separate table that has to
 * be changed together with schema_of.
 */
#include "cli/cli_command_schemas.h"

#include <utility>

namespace vantrel::cli {

namespace {

Json string_property() { return {{"type", "string"}}; }

// {"type": "object", "properties", "required", "additionalProperties": false},
// with the project id and the expected revision after the command's own.
Json command_schema(Json properties, std::initializer_list<const char*> required) {
    // These two assignments replace properties of the same name. Neither key is added to
    // "required": a missing revision passes the schema and is refused later by
    // require_supplied_revision.
    properties["projectId"] = string_property();
    properties["expectedRevision"] = {{"type", "integer"}, {"minimum", 1u}};
    Json required_keys = Json::array();
    for (const char* key : required) required_keys.push_back(key);
    return {{"type", "object"},
            {"properties", std::move(properties)},
            {"required", std::move(required_keys)},
            {"additionalProperties", false}};
}

// For "clip patch" the result requires clipId and patch, while reason, projectId and
// expectedRevision stay optional.
std::optional<Json> schema_of(std::string_view group, std::string_view command) {
    const auto is = [&](std::string_view g, std::string_view c) { return group == g && command == c; };
    if (is("job", "list")) return command_schema(Json::object(), {});
    // kind may be left out; wait_for_named_job then takes "local".
    if (is("job", "wait"))
        return command_schema({{"jobId", string_property()}, {"kind", {{"enum", {"local", "generation", "stock"}}}}},
                              {"jobId"});
    // Nothing is required, since show_asset also accepts a call without an id.
    if (is("asset", "show")) return command_schema({{"assetId", string_property()}}, {});
    if (is("clip", "show")) return command_schema({{"clipId", string_property()}}, {"clipId"});
    if (is("clip", "add"))
        return command_schema({{"clip", {{"type", "object"}}}, {"reason", string_property()}}, {"clip"});
    if (is("clip", "patch"))
        return command_schema(
            {{"clipId", string_property()}, {"patch", {{"type", "object"}}}, {"reason", string_property()}},
            {"clipId", "patch"});
    if (is("clip", "remove"))
        return command_schema({{"clipId", string_property()}, {"reason", string_property()}}, {"clipId"});
    // The items are only held to be objects; the schema does not check an operation's fields.
    if (is("timeline", "patch"))
        return command_schema(
            {{"operations", {{"type", "array"}, {"items", {{"type", "object"}}}}}, {"reason", string_property()}},
            {"operations"});
    return std::nullopt;
}

}  // namespace

std::optional<Json> cli_command_schema(const std::vector<std::string>& words) {
    if (words.size() != 2) return std::nullopt;
    return schema_of(words[0], words[1]);
}

// The views point at string literals, so they outlive the call.
std::vector<std::string_view> cli_commands_of_group(std::string_view group) {
    if (group == "clip") return {"add", "patch", "remove", "show"};
    if (group == "timeline") return {"patch"};
    if (group == "job") return {"list", "wait"};
    if (group == "asset") return {"show"};
    return {};
}

}  // namespace vantrel::cli
