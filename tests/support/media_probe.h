#pragma once
// What the real ffprobe says about a file the test made or exported.

#include <filesystem>
#include <utility>

#include "base/json.h"

namespace vantrel::testing {

// ffprobe's JSON with the format and the streams.
Json ffprobe_json(const std::filesystem::path& file);
// The format's duration in seconds.
double probed_duration(const std::filesystem::path& file);
// Width and height of a PNG file's picture; fails the test for another format.
std::pair<int, int> png_size(const std::filesystem::path& file);

}  // namespace vantrel::testing
