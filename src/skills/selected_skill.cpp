/*
 * Builds the prompt paragraph for a picked skill from a fresh read_skill, so it carries the text
 * now on disk.
 */
#include "skills/selected_skill.h"

#include "base/json.h"
#include "base/json_fields.h"
#include "skills/skill_reading.h"

namespace vantrel::skills {

Result<std::string> inject_selected_skill(const std::optional<std::string>& skill_id,
                                          const std::optional<std::string>& agent,
                                          const std::optional<std::string>& project_id) {
    if (!skill_id) return std::string();
    // No resource is named, so the content is that of the skill's manifest.
    const Json reading = TRY(read_skill(*skill_id, std::nullopt, agent, project_id));
    const std::string* content = json_string_member(reading, "content");
    // Id and name are written as JSON, which quotes them and escapes line breaks; the content goes
    // in unchanged. The name is the display name, not "skillName".
    return "The user explicitly selected skill " + to_compact_json(member_or_null(reading, "id")) + " (" +
           to_compact_json(member_or_null(reading, "name")) +
           ") for THIS turn. Its guidance is loaded below; apply it where relevant to their request. This selection "
           "does not apply to future turns.\n<selected-skill>\n" +
           (content ? *content : std::string()) + "\n</selected-skill>\n";
}

}  // namespace vantrel::skills
