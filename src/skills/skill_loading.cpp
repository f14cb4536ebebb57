/*
 * Turns one candidate file into a skill record or an issue. check_skill runs its checks in a fixed
 * order (paths, text, front matter, name, description, type, policy file) and returns the first
 * error; the record is built only after all have passed. load_skill calls it, reports a failure as
 * an issue and drops manifests already seen in this discovery. The front matter travels as an
 * optional mapping, so the lookup helpers treat a missing one like one without the key.
 */
#include "skills/skill_loading.h"

#include <initializer_list>
#include <optional>
#include <string_view>

#include "base/files.h"
#include "base/hash.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "skills/entry_kinds.h"
#include "skills/front_matter.h"
#include "skills/skill_text.h"
#include "skills/yaml_values.h"

namespace vantrel::skills {
namespace {

namespace fs = std::filesystem;

// Measured in UTF-8 bytes, not characters: 42 characters of three bytes each fit, 43 do not.
constexpr std::size_t kMaxNameBytes = 128;
constexpr std::size_t kMaxDescriptionBytes = 4096;
// Counted in scalar values of at most four bytes, so a cut line has at most 960 bytes and stays
// within kMaxDescriptionBytes.
constexpr std::size_t kFallbackDescriptionChars = 240;

// The first key holding a YAML text decides: blank text counts as absent and
// ends the search; other values are passed over.
std::optional<std::string> first_text(const std::optional<YamlValue>& mapping,
                                      std::initializer_list<std::string_view> keys) {
    if (!mapping) return std::nullopt;
    for (const std::string_view key : keys) {
        const auto value = mapping->member(key);
        auto text = value ? value->text() : std::nullopt;
        if (!text) continue;
        // With a blank "display-name" and a filled "displayName" the result is still none, and the
        // caller's default applies. Text that is returned keeps its outer white space.
        if (trim_white_space(*text).empty()) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

bool holds_true(const std::optional<YamlValue>& mapping, std::string_view key) {
    const auto value = mapping ? mapping->member(key) : std::nullopt;
    // A missing mapping, a missing key and a value that is not a true boolean all give false.
    return value && value->boolean() == true;
}

bool is_forbidden_in_name(char32_t c) {
    // The ranges are the C0 controls, DEL and the C1 controls, so a valid name has no line break
    // or tab.
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == U'"' || c == U'/' || c == U'<' || c == U'>' ||
           c == U'\\';
}

bool is_valid_name(std::string_view name) {
    // An empty name would pass here; blank names from the front matter are already removed by
    // first_text.
    if (name.size() > kMaxNameBytes) return false;
    for (std::size_t offset = 0; offset < name.size();) {
        if (is_forbidden_in_name(next_scalar(name, offset))) return false;
    }
    return true;
}

// The first line of the body with visible text, cut to 240 characters.
std::optional<std::string> first_body_line(std::string_view body) {
    while (!body.empty()) {
        const std::size_t feed = body.find('\n');
        std::string_view line = body.substr(0, feed);
        body = feed == std::string_view::npos ? std::string_view() : body.substr(feed + 1);
        // Without this, a file with CRLF line ends would carry the "\r" into the description.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!trim_white_space(line).empty()) return std::string(prefix_scalar_values(line, kFallbackDescriptionChars));
    }
    return std::nullopt;
}

Result<std::optional<YamlValue>> parse_front_matter(const SkillText& text) {
    if (!text.front_matter) return std::optional<YamlValue>();
    auto parsed = YamlValue::parse(*text.front_matter);
    if (!parsed.ok()) return std::move(parsed).error().wrap("技能 YAML 格式无效");
    // Front matter that is valid YAML but not a mapping, such as a list, counts as none; outside
    // the lenient cases the skill then fails for its missing name.
    if (!parsed->is_mapping()) return std::optional<YamlValue>();
    return std::optional<YamlValue>(std::move(parsed).value());
}

// The policy file may only forbid implicit use.
Result<bool> policy_allows_implicit_use(const fs::path& folder) {
    const fs::path policy = folder / "agents" / "openai.yaml";
    if (!names_regular_file(policy)) return true;
    const fs::path canonical = TRY(canonical_path(policy));
    // `folder` must already be canonical, as the comparison is between canonical paths; a policy
    // file that links out of the folder is an error.
    if (!path_starts_with(canonical, folder)) return Error("技能 policy 指向目录之外");
    const std::string text = TRY(read_skill_text(canonical));
    auto parsed = YamlValue::parse(text);
    if (!parsed.ok()) return std::move(parsed).error().wrap("openai.yaml 格式无效");
    const auto section = parsed->member("policy");
    if (!section || !section->is_mapping()) return true;
    const auto allowed = section->member("allow_implicit_invocation");
    // Only an explicit false forbids; a missing key or a value that is not a boolean leaves
    // implicit use allowed.
    return !(allowed && allowed->boolean() == false);
}

std::string skill_id(const SkillRoot& root, const fs::path& found_folder, const std::string& name,
                     const fs::path& canonical_manifest) {
    // Built-in skills are known by their bare folder name as found, before links are resolved.
    if (root.source == "builtin") {
        const std::string folder_name = found_folder.filename().native();
        return is_valid_utf8(folder_name) ? folder_name : name;
    }
    // The hash part is 12 hex digits of the canonical manifest path. It tells apart skills of the
    // same name in different folders, and it means that moving a skill changes its id.
    return root.source + ":" + root.agent.value_or("vantrel") + ":" + name + ":" +
           sha256_hex(canonical_manifest.native()).substr(0, 12);
}

Result<SkillRecord> check_skill(const SkillRoot& root, const fs::path& manifest, bool single_file) {
    const fs::path found_folder = manifest.parent_path();
    if (found_folder.empty()) return Error("缺少技能目录");
    const fs::path folder = TRY(canonical_path(found_folder));
    const fs::path canonical_manifest = TRY(canonical_path(manifest));
    // The manifest may itself be a link, so its resolved target is held against the resolved
    // folder.
    if (!path_starts_with(canonical_manifest, folder)) return Error("SKILL.md 指向技能目录之外");

    const std::string content = TRY(read_skill_text(canonical_manifest));
    // The body in `text` is a view into `content`, which therefore has to stay alive and unchanged
    // to the end of this function.
    const SkillText text = TRY(split_front_matter(content));
    const std::optional<YamlValue> front = TRY(parse_front_matter(text));

    // Taken from the path as found, so a linked folder goes by the link's name: "notes.md" gives
    // "notes", "pdf/SKILL.md" gives "pdf".
    const std::string default_name = single_file ? manifest.stem().native() : found_folder.filename().native();
    if (!is_valid_utf8(default_name)) return Error("技能名称无效");
    // Claude names a skill by its folder and describes it by its first line.
    const bool lenient = single_file || root.agent == "claude";

    std::optional<std::string> name = first_text(front, {"name"});
    // The default name still has to pass is_valid_name below.
    if (!name && lenient) name = default_name;
    if (!name) return Error("技能缺少 name");
    if (!is_valid_name(*name)) return Error("技能 name 无效");

    std::optional<std::string> description = first_text(front, {"description"});
    // An empty or blank body leaves the default name as the description.
    if (!description && lenient) description = first_body_line(text.body).value_or(default_name);
    if (!description) return Error("技能缺少 description");
    if (description->size() > kMaxDescriptionBytes) return Error("技能 description 过长");

    const std::string type = first_text(front, {"type"}).value_or("prompt");
    if (type != "prompt" && type != "inline")
        return Error("此技能类型 " + type + " 需要原生 Agent 执行，暂不作为文本指导加载");

    // Three spellings of the key are accepted, and a true value under one of them is enough to
    // turn automatic use off.
    bool allow_automatic = !holds_true(front, "disable-model-invocation") &&
                           !holds_true(front, "disableModelInvocation") &&
                           !holds_true(front, "disable_model_invocation");
    // The policy can only take permission away, never give it back. An unreadable or invalid
    // policy file rejects the whole skill through TRY.
    if (!TRY(policy_allows_implicit_use(folder))) allow_automatic = false;

    const auto metadata = front ? front->member("metadata") : std::nullopt;
    // Display texts replace only "name" and "description" in the record; the id and "skillName"
    // keep using the plain name.
    const std::optional<YamlValue> display = metadata && metadata->is_mapping() ? metadata : std::nullopt;
    const std::string display_name = first_text(display, {"display-name", "displayName"}).value_or(*name);
    const std::string display_description = first_text(display, {"display-description"}).value_or(*description);

    // The native paths are kept beside their display texts because reading the skill later
    // resolves files against them.
    SkillRecord skill{.manifest = canonical_manifest, .directory = folder, .record = Json::object(), .single_file = single_file};
    Json& record = skill.record;
    record["id"] = skill_id(root, found_folder, *name, canonical_manifest);
    record["name"] = display_name;
    record["skillName"] = *name;
    record["description"] = display_description;
    record["version"] = 1u;
    record["source"] = root.source;
    record["sourceLabel"] = root.label;
    // Null when the root belongs to no particular agent.
    record["agent"] = root.agent ? Json(*root.agent) : Json();
    record["allowAutomatic"] = allow_automatic;
    record["directory"] = path_display(folder);
    record["manifest"] = path_display(canonical_manifest);
    return skill;
}

}  // namespace

Json skill_issue(const fs::path& path, const std::string& error) {
    Json issue = Json::object();
    issue["path"] = path_display(path);
    issue["error"] = error;
    return issue;
}

void load_skill(const SkillRoot& root, const fs::path& manifest, bool single_file, SeenManifests& seen,
                SkillDiscovery& discovery) {
    Result<SkillRecord> skill = check_skill(root, manifest, single_file);
    // A rejected manifest does not enter `seen`, so reaching it again by another way reports it
    // again under that path.
    if (!skill.ok()) {
        discovery.issues.push_back(skill_issue(manifest, skill.error().message()));
        return;
    }
    // The first way to a manifest wins; later ones are dropped without an issue.
    if (!seen.insert(skill->manifest.native()).second) return;
    discovery.skills.push_back(std::move(skill).value());
}

}  // namespace vantrel::skills
