/*
 * Runs ffprobe on a file and parses its JSON output; the duration and picture size helpers each
 * start a run of their own and pick their values from it.
 */
#include "tests/support/media_probe.h"

#include <string>

#include <gtest/gtest.h>

#include "base/process.h"
#include "base/runtime.h"

namespace vantrel::testing {

Json ffprobe_json(const std::filesystem::path& file) {
    ProcessSpec spec{.program = "ffprobe",
                     .args = {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", file.string()}};
    auto output = MUST(block_on(run_process(spec)));
    EXPECT_TRUE(output.status.success()) << output.stderr_bytes;
    return MUST(parse_json(output.stdout_bytes));
}

// ffprobe writes the duration as a JSON string, such as "2.000000", hence the conversion.
double probed_duration(const std::filesystem::path& file) {
    return std::stod(ffprobe_json(file)["format"]["duration"].get<std::string>());
}

// Reads the first stream. A codec other than PNG fails the test but its size is still returned.
std::pair<int, int> png_size(const std::filesystem::path& file) {
    const Json stream = ffprobe_json(file)["streams"][0];
    EXPECT_EQ(stream["codec_name"], "png");
    return {stream["width"].get<int>(), stream["height"].get<int>()};
}

}  // namespace vantrel::testing
