/*
 * Calls tools with path arguments that carry a NUL in the middle or at the end, and checks that
 * each call fails and leaves nothing behind. The first test records the project document and the
 * names in the projects tree, runs a table of calls, then compares both again and looks for files
 * at the cut paths. The second test pins the refusal's wording for three of the tools.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "store/data_directory.h"
#include "store/project_lookup.h"
#include "tests/support/media_files.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/single_source_project.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {
namespace fs = std::filesystem;
using namespace testing;

// Lock files, which file writes take before they look at the path, are
// never deleted and hold nothing.
std::vector<std::string> entries_in(const fs::path& folder) {
    // The folder has to exist, since the iterator's constructor throws on a missing one.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() != ".lock") names.push_back(entry.path().string());
    // Directory iteration has no fixed order, so without the sort two listings of an unchanged
    // tree could differ.
    std::sort(names.begin(), names.end());
    return names;
}

// The file system reads a path only up to a NUL: a text that passes a check
// on its whole ("evil.sh\0.mp4" ends in ".mp4") would name the cut path.
TEST(NulPathArguments, EveryPathArgumentRefusesATextHoldingANul) {
    TempHome home;
    MUST(store::ensure_data_directory());
    const fs::path clip = make_video_clip(home.root() / "clip.mp4");
    const std::string project = single_source_project(imported_clip_asset(clip, 2.0));
    const fs::path folder = MUST(store::find_project_directory(project));
    const std::string before = MUST(read_file_bytes(folder / "project.json"));
    // The explicit length keeps the byte: built from the literal alone, the string would end at
    // the NUL and be empty.
    const std::string nul("\0", 1);
    const std::string out = (home.root() / "out").string();
    // Made beforehand so that a missing output folder cannot be what fails the exports, and so
    // that it can be walked at the end.
    fs::create_directories(out);

    struct Case {
        const char* tool;
        Json arguments;
        std::string cut_path;  // where a cut text would have written or recorded
    };
    const Case cases[] = {
        {"start_export", {{"outputPath", out + "/evil.sh" + nul + ".mp4"}}, out + "/evil.sh"},
        {"import_assets", {{"expectedRevision", 3u}, {"paths", {clip.string() + nul + ".txt"}}}, ""},
        {"import_video", {{"path", clip.string() + nul + ".txt"}}, ""},
        {"write_project_file", {{"path", "documents/a.md" + nul + ".txt"}, {"content", "x"}}, ""},
        {"read_project_file", {{"path", "documents/a.md" + nul}}, ""},
        {"list_project_files", {{"path", "documents" + nul + "/x"}}, ""},
        {"export_cover", {{"outputPath", out + "/c.png" + nul + ".txt"}}, out + "/c.png"},
        {"export_cover_group", {{"outputDirectory", out + nul + "x"}, {"sizes", {"1080:1920"}}}, ""},
    };
    // Taken over all projects, not just this one, so a new project made by a video import would
    // show up as well.
    const std::vector<std::string> projects_before = entries_in(projects_root(home));
    for (const Case& c : cases) {
        Json arguments = c.arguments;
        arguments["projectId"] = project;
        const Result<Json> outcome = call_tool(c.tool, arguments);
        EXPECT_FALSE(outcome.ok()) << c.tool << ": " << (outcome.ok() ? to_compact_json(*outcome) : "");
        if (!c.cut_path.empty()) {
            EXPECT_FALSE(fs::exists(c.cut_path)) << c.tool;
        }
    }
    // The name listing below cannot see a rewrite of an existing file, so the document is compared
    // by its bytes.
    EXPECT_EQ(MUST(read_file_bytes(folder / "project.json")), before);
    EXPECT_EQ(entries_in(projects_root(home)), projects_before) << "no project made, no file written in one";
    EXPECT_TRUE(entries_in(out).empty());
    EXPECT_TRUE(entries_in(home.data_dir() / "jobs").empty());
}

// The table above accepts a failure for whatever reason. The fixed message here shows that the NUL
// itself was refused, not the file's extension or its absence.
TEST(NulPathArguments, TheRefusalNamesTheNul) {
    TempHome home;
    MUST(store::ensure_data_directory());
    const fs::path clip = make_video_clip(home.root() / "clip.mp4");
    const std::string project = single_source_project(imported_clip_asset(clip, 2.0));
    const std::string nul("\0", 1);
    const struct {
        const char* tool;
        Json arguments;
    } cases[] = {
        {"start_export", {{"projectId", project}, {"outputPath", (home.root() / "a.sh").string() + nul + ".mp4"}}},
        {"import_assets", {{"projectId", project}, {"expectedRevision", 3u}, {"paths", {clip.string() + nul + "x"}}}},
        {"import_video", {{"path", clip.string() + nul + ".txt"}}},
    };
    for (const auto& c : cases) {
        const Result<Json> outcome = call_tool(c.tool, c.arguments);
        ASSERT_FALSE(outcome.ok()) << c.tool;
        EXPECT_EQ(outcome.error().message(), "路径不能包含空字符") << c.tool;
    }
}

}  // namespace
}  // namespace vantrel::tools
