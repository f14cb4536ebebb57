/*
 * Maps pairs of group and command words to catalogue tool names, and decides from the raw words
 * whether an invocation belongs to the structured command line. Two pairs may share a tool, as
 * "project show" and "timeline show" do. The group column also feeds is_structured_cli, so a row
 * with a new group claims that first word as well. The commands carried out without a tool have no
 * row and are recognised only through their group: "clip add" counts because "clip split" is
 * listed, and would stop counting if that row went.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <array>

namespace vantrel::cli {
namespace {

// Its size comes from the rows: a new row is one line here.
constexpr auto kRows = std::to_array<CliCommandRow>({
    {"project", "list", "list_projects"},
    {"project", "create", "create_project"},
    {"project", "import", "import_video"},
    {"project", "show", "get_project"},
    {"project", "workspace", "get_project_workspace"},
    {"project", "rename", "rename_project"},
    {"project", "delete", "delete_project"},
    {"project", "undo", "undo"},
    {"asset", "import", "import_assets"},
    {"asset", "search", "search_assets"},
    {"asset", "rename", "rename_asset"},
    {"asset", "remove", "remove_asset"},
    {"asset", "frame", "inspect_frame"},
    {"asset", "preview", "prepare_preview"},
    {"timeline", "show", "get_project"},
    {"timeline", "apply", "set_timeline"},
    {"clip", "split", "split_clip"},
    {"timeline", "segments", "set_segments"},
    {"transcript", "show", "get_transcript"},
    {"transcript", "search", "search_transcript"},
    {"transcript", "transcribe", "transcribe_asset"},
    {"transcript", "import", "ingest_transcript"},
    {"caption", "generate", "generate_captions"},
    {"graphic", "templates", "list_animation_templates"},
    {"graphic", "template", "get_animation_template"},
    {"graphic", "show", "get_graphic"},
    {"graphic", "patch", "patch_graphic"},
    {"graphic", "title", "create_graphic"},
    {"graphic", "preview", "preview_graphic"},
    {"graphic", "save", "save_graphic"},
    {"scene", "schema", "get_animation_scene_schema"},
    {"scene", "preview", "preview_animation_scene"},
    {"scene", "create", "create_animation_scene"},
    {"scene", "patch", "patch_animation_scene"},
    {"cover", "templates", "list_cover_templates"},
    {"cover", "save-template", "save_cover_template"},
    {"cover", "set-group", "set_cover_group"},
    {"cover", "capture", "capture_cover_frame"},
    {"cover", "set", "set_cover"},
    {"cover", "export", "export_cover"},
    {"cover", "export-group", "export_cover_group"},
    {"plan", "check", "check_story_plan"},
    {"plan", "apply", "apply_story_plan"},
    {"plan", "silence", "suggest_silence_cuts"},
    {"export", "start", "start_export"},
    {"job", "show", "get_export"},
    {"job", "cancel", "cancel_export"},
    {"stock", "providers", "list_stock_providers"},
    {"stock", "search", "search_online_assets"},
    {"stock", "import", "import_online_asset"},
    {"stock", "job", "get_asset_acquisition_job"},
    {"stock", "cancel", "cancel_asset_acquisition_job"},
    {"generation", "models", "list_generation_models"},
    {"generation", "quote-image", "quote_image_generation"},
    {"generation", "quote-video", "quote_video_generation"},
    {"generation", "quote-music", "quote_music_generation"},
    {"generation", "reference", "upload_generation_reference"},
    {"generation", "image", "generate_image"},
    {"generation", "video", "generate_video"},
    {"generation", "music", "generate_music"},
    {"generation", "prepare", "prepare_media_generation"},
    {"generation", "job", "get_generation_job"},
    {"generation", "jobs", "list_generation_jobs"},
    {"file", "list", "list_project_files"},
    {"file", "read", "read_project_file"},
    {"file", "write", "write_project_file"},
    {"skill", "list", "list_skills"},
    {"skill", "read", "read_skill"},
});

// Compares the group alone, so "clip" with an unknown second word still counts as structured.
bool is_group_word(std::string_view word) {
    return std::any_of(kRows.begin(), kRows.end(), [&](const CliCommandRow& row) { return row.group == word; });
}

}  // namespace

// The rows are constant and live as long as the program, so the span stays valid.
std::span<const CliCommandRow> cli_command_table() { return kRows; }

// Looks at the words as typed, before any option is parsed. Words that match no test, such as
// "agent" and "acp", give false.
bool is_structured_cli(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    const std::string& first = words.front();
    // These are enough on their own, whatever follows.
    if (first == "cli" || first == "help" || first == "--help" || first == "install") return true;
    if (is_group_word(first)) return true;
    // Alone, "tools" and "doctor" are not structured; any second word makes them so, as in "doctor
    // --json".
    if ((first == "tools" || first == "doctor") && words.size() >= 2) return true;
    // Only "tool call" is claimed; "tool" by itself or with another second word is not.
    if (first == "tool" && words.size() >= 2 && words[1] == "call") return true;
    // "--json" may stand anywhere after "--version" but must match exactly, so "--json=1" does not
    // count.
    if (first == "--version") return std::find(words.begin(), words.end(), "--json") != words.end();
    return false;
}

}  // namespace vantrel::cli
