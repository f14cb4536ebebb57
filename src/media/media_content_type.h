#pragma once
// The Content-Type of a served media file, decided by its extension alone.

#include <filesystem>
#include <string_view>

namespace vantrel::media {

// By the extension of the last component, ASCII letters lower-cased;
// "application/octet-stream" when there is none or it is not known.
std::string_view media_content_type(const std::filesystem::path& path);

}  // namespace vantrel::media
