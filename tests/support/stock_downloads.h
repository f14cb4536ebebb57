#pragma once
// What the stock stand-ins serve beyond the search answers: small media
// files made with FFmpeg (one per accepted stock file extension) at the
// providers' file addresses of the fixture answers, Unsplash's download
// tracking address, and Freesound's original download, which redirects to
// its CDN host.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/https_stand_in.h"

namespace vantrel::testing {

// The file hosts of the fixture answers, for the stand-in's certificate.
std::vector<std::string> stock_file_hosts();

// The bytes of a small file of `extension` (jpg, jpeg, png, webp, mp4,
// m4a, webm, mp3, wav, flac, ogg, aiff, aif), made in `folder` on first
// use: testsrc2 for video and stills, a sine tone for sound. "aif" is an
// AIFF-C file, "mp3" has no ID3 tag (it starts with FF FB).
std::string stock_media_bytes(const std::filesystem::path& folder, std::string_view extension);

// The Freesound address its original download of sound 9001 redirects to.
inline constexpr const char* kFreesoundOriginalFile = "https://cdn.freesound.org/sounds/9001.flac";

// Scripts the fixture candidates' file addresses with files made in
// `folder`, the tracking answer and the redirect.
void serve_stock_downloads(HttpsStandIn& server, const std::filesystem::path& folder);

}  // namespace vantrel::testing
