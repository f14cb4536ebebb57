/*
 * Gives each test a stored project that is ready to be edited. SetUp renders the clip, creates the
 * project, imports the clip and sets one segment, and each store call passes the revision that the
 * previous one left behind. The transcript is not ingested here, so a derived fixture or a test
 * does that itself. The read helpers go back to the store on every call and therefore show the
 * state after the latest edit.
 */
#pragma once
// A single-source project made from a short clip that real FFmpeg renders
// from lavfi sources, and a small Whisper-style transcript of it. Used by the
// content tests and the transcript tool tests.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "base/process.h"
#include "base/runtime.h"
#include "store/asset_edits.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/timeline_edits.h"
#include "support/temp_home.h"

namespace vantrel::content::testing {

// Must agree with the `duration=6` written in both ffmpeg sources below and with the end of the
// last utterance in the transcript.
inline constexpr double kClipSeconds = 6.0;

// A 6 s clip with picture and a tone.
inline std::filesystem::path make_spoken_clip(const std::filesystem::path& path) {
    // ffmpeg does not create the folder of its output file.
    std::filesystem::create_directories(path.parent_path());
    ProcessSpec spec{.program = "ffmpeg"};
    spec.args = {"-v",        "error", "-y",    "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=6",
                 "-f",        "lavfi", "-i",    "sine=frequency=440:duration=6", "-c:v", "mpeg4", "-c:a", "aac",
                 "-shortest", path.string()};
    // A process that ran can still have failed, so the exit status is checked apart from the call,
    // with ffmpeg's own error text as the message.
    auto output = MUST(block_on(run_process(spec)));
    EXPECT_TRUE(output.status.success()) << output.stderr_bytes;
    return path;
}

// The clip must already exist, because its size is read from disk. Width, height and frame rate
// repeat the settings of the test picture.
inline Json clip_asset_record(const std::string& id, const std::filesystem::path& path) {
    return Json{{"id", id},         {"kind", "video"},   {"path", path.string()}, {"name", id},
                {"duration", kClipSeconds}, {"width", 320u}, {"height", 240u}, {"fps", 25.0},
                {"hasAudio", true}, {"size", std::filesystem::file_size(path)}};
}

// Four utterances: two with words (w1–w4), one without, one timed by offsets.
inline Json whisper_fixture() {
    // The variety is deliberate input for the parser: spaces around text, a word under `text`
    // instead of `word`, and offsets in milliseconds, where 4500 means 4.5 s.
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

// A project showing the whole clip as one segment, revision 3.
class SpokenProject : public ::testing::Test {
protected:
    // The order matters: creation leaves revision 1, the import expects 1 and leaves 2, and the
    // segments expect 2 and leave 3.
    void SetUp() override {
        MUST(store::ensure_data_directory());
        clip = make_spoken_clip(home.root() / "media" / "talk.mp4");
        project_id = MUST(store::create_project("Talk"))["id"].get<std::string>();
        MUST(store::add_imported_assets(project_id, 1, {clip_asset_record(asset_id, clip)}, true));
        const Json whole = Json::array({Json{{"id", "s1"}, {"label", nullptr}, {"start", 0.0},
                                             {"end", kClipSeconds}, {"enabled", true}}});
        MUST(store::set_segments(project_id, 2, whole, "whole clip"));
    }

    Json document() const { return MUST(store::read_project_document(project_id)); }
    std::uint64_t revision() const { return document()["revision"].get<std::uint64_t>(); }
    std::filesystem::path folder() const { return MUST(store::find_project_directory(project_id)); }
    // The raw text lets a test show that a refused or check-only call left the file exactly as it
    // was.
    std::string project_file_text() const { return vantrel::testing::read_text(folder() / "project.json"); }
    std::filesystem::path transcript_file() const { return folder() / ("transcript-" + asset_id + ".json"); }

    vantrel::testing::TempHome home;
    std::filesystem::path clip;
    std::string project_id;
    std::string asset_id = "talk-1";
};

}  // namespace vantrel::content::testing
