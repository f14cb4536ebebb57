/*
 * Sets up a project around one rendered clip and offers a transcript to go with it. SetUp renders
 * the clip, creates the project, imports the clip and sets one segment; the accessors work from
 * the project_id it stores. They read from the store or the disk at each call, so a test sees its
 * own edits without refreshing anything.
 */
#include "tests/support/store/spoken_project.h"

#include "base/result.h"
#include "store/asset_edits.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/timeline_edits.h"
#include "tests/support/media_files.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;

Json spoken_clip_asset(const std::string& id, const fs::path& file) {
    // The size comes from the disk, so the file must exist already; file_size throws otherwise.
    return asset_record({.id = id, .path = file.string(), .duration = kClipSeconds, .width = 320u, .height = 240u,
                         .fps = 25.0, .size = fs::file_size(file)});
}

Json whisper_fixture() {
    // The segments differ in shape on purpose of coverage: padded text, a word under "word" or
    // "text", with and without probability. The offsets are milliseconds, so 4500 to 6000 follows
    // the third segment at 4.5 s and ends with the clip at 6 s.
    return parse_json(R"({
      "model": "whisper-small", "language": "en",
      "segments": [
        {"start": 0, "end": 1.5, "text": "  Hello World  ",
         "words": [{"start": 0, "end": 0.7, "word": "Hello", "probability": 0.9},
                   {"start": 0.7, "end": 1.5, "word": " World", "probability": 0.5}]},
        {"start": 1.5, "end": 3.0, "text": "Second line",
         "words": [{"start": 1.5, "end": 2.2, "word": "Second"}, {"start": 2.2, "end": 3.0, "text": " line"}]},
        {"start": 3.0, "end": 4.5, "text": "third PART"},
        {"offsets": {"from": 4500, "to": 6000}, "text": "再见"}
      ]})")
        .value();
}

void SpokenProject::SetUp() {
    // `home` is a member and so is built before SetUp runs: the data directory made here is
    // already the temporary one.
    MUST(store::ensure_data_directory());
    // The clip lies beside the data directory, not in it, like a file a user imports from
    // elsewhere.
    fs::create_directories(home.root() / "media");
    clip = make_video_clip(home.root() / "media" / "talk.mp4",
                           {.size = "320x240", .seconds = kClipSeconds, .video_codec = "mpeg4"});
    project_id = MUST(store::create_project("Talk"))["id"].get<std::string>();
    // The 1 here and the 2 below are the revisions the project has at each step; the second edit
    // leaves it at 3.
    MUST(store::add_imported_assets(project_id, 1, {spoken_clip_asset(asset_id, clip)}, true));
    const Json whole = Json::array(
        {Json{{"id", "s1"}, {"label", nullptr}, {"start", 0.0}, {"end", kClipSeconds}, {"enabled", true}}});
    MUST(store::set_segments(project_id, 2, whole, "whole clip"));
}

Json SpokenProject::document() const { return MUST(store::read_project_document(project_id)); }
std::uint64_t SpokenProject::revision() const { return document()["revision"].get<std::uint64_t>(); }
fs::path SpokenProject::folder() const { return MUST(store::find_project_directory(project_id)); }
std::string SpokenProject::project_file_text() const { return read_text(folder() / "project.json"); }

}  // namespace vantrel::testing
