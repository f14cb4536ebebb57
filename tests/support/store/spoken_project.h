#pragma once
// A single-source project made from a short clip that real FFmpeg renders
// from lavfi sources, and a small Whisper-style transcript of it. Used by the
// content tests and the transcript tool tests.

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

inline constexpr double kClipSeconds = 6.0;

// The record an import makes of the clip (or a copy of it) at `file`.
Json spoken_clip_asset(const std::string& id, const std::filesystem::path& file);

// Four utterances: two with words (w1–w4), one without, one timed by offsets.
Json whisper_fixture();

// A project showing the whole 6 s clip (picture and a tone) as one segment,
// revision 3.
class SpokenProject : public ::testing::Test {
protected:
    void SetUp() override;

    Json document() const;
    std::uint64_t revision() const;
    std::filesystem::path folder() const;
    std::string project_file_text() const;
    std::filesystem::path transcript_file() const { return folder() / ("transcript-" + asset_id + ".json"); }

    TempHome home;
    std::filesystem::path clip;
    std::string project_id;
    std::string asset_id = "talk-1";
};

}  // namespace vantrel::testing
