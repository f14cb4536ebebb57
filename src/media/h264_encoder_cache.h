#pragma once
// The answer of the FFmpeg in use to the H.264 encoder query, kept in the
// user's cache folder. Asking means starting FFmpeg, a tenth of a second or
// more before every export and preview, and the answer only changes with
// the program file. It is tied to that file's identity (path, device,
// inode, size, modification and change times), so a replaced or updated
// FFmpeg is asked again.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::media {

// "<cache>/vantrel/h264-encoder.json".
std::filesystem::path h264_encoder_cache_file();

// The encoder remembered for `ffmpeg` as it is now, if any.
std::optional<std::string> cached_h264_encoder(const std::filesystem::path& ffmpeg);

// Best effort: a cache that cannot be written only means asking again.
void remember_h264_encoder(const std::filesystem::path& ffmpeg, std::string_view encoder);

}  // namespace vantrel::media
