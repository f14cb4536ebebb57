/*
 * Turns members of a JSON arguments object, or lists of JSON records, into plain C++ values for
 * the tool bodies. Required values fail with an error, while optional ones come back as nullopt.
 * The functions keep no state and return copies or positions, so a result does not depend on the
 * lifetime of the JSON it came from.
 */
#include "tools/tool_arguments.h"

#include "base/json_fields.h"

namespace vantrel::tools {

Result<std::uint64_t> get_expected_revision(const Json& arguments) {
    const Json* revision = json_member(arguments, "expectedRevision");
    if (!revision || !revision->is_number_unsigned()) return Error("需要 expectedRevision");
    return revision->get<std::uint64_t>();
}

Result<std::vector<std::string>> collect_string_list(const Json& array, std::string_view message) {
    std::vector<std::string> texts;
    // Anything but an array gives an empty list and no error, so a caller that must refuse it
    // checks first, as get_track_ids_argument does.
    if (!array.is_array()) return texts;
    for (const Json& element : array) {
        if (!element.is_string()) return Error(std::string(message));
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

Result<std::optional<std::vector<std::string>>> get_track_ids_argument(const Json& arguments) {
    const Json* member = json_member(arguments, "trackIds");
    // nullopt keeps a missing member apart from an empty array, which comes back as an empty list.
    if (!member) return std::optional<std::vector<std::string>>();
    if (!member->is_array()) return Error("trackIds 必须是轨道 ID 列表");
    return std::optional<std::vector<std::string>>(TRY(collect_string_list(*member, "轨道 ID 必须是字符串")));
}

std::optional<std::string> optional_string_argument(const Json& arguments, std::string_view key) {
    if (const std::string* text = json_string_member(arguments, key)) return *text;
    return std::nullopt;
}

Result<std::vector<std::string>> format_id_text_lines(const Json& objects) {
    std::vector<std::string> lines;
    if (!objects.is_array()) return lines;
    for (const Json& object : objects) {
        // Both views are used up within this pass, where the line is built as its own string, such
        // as "c1: Hello".
        const std::string_view id = TRY(require_string_field(object, "id"));
        const std::string_view text = TRY(require_string_field(object, "text"));
        std::string line(id);
        line += ": ";
        line += text;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<std::size_t> position_of_clip_by_clip_id(const Json& clips, const Json& arguments) {
    if (!clips.is_array()) return std::nullopt;
    const Json* wanted = json_member(arguments, "clipId");
    // Stands in for a missing id or clipId, so a call without clipId matches the first clip that
    // has no id or a null one.
    const Json null_value;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Json* id = json_member(clips[i], "id");
        if (json_values_equal(id ? *id : null_value, wanted ? *wanted : null_value)) return i;
    }
    return std::nullopt;
}

std::vector<Json> filter_by_project_id(const std::vector<Json>& records, const std::optional<std::string>& project_id) {
    if (!project_id) return records;
    std::vector<Json> kept;
    for (const Json& record : records) {
        const std::string* id = json_string_member(record, "projectId");
        // With a filter given, a record whose projectId is missing or not text is left out.
        if (id && *id == *project_id) kept.push_back(record);
    }
    return kept;
}

}  // namespace vantrel::tools
