/*
 * Picks a Content-Type by scanning a small fixed table for the text after the last dot of the file
 * name. The returned view points at static text, so it stays valid after the path is gone.
 */
#include "media/media_content_type.h"

#include <array>
#include <string>
#include <utility>

#include "base/ascii_case.h"

namespace vantrel::media {

std::string_view media_content_type(const std::filesystem::path& path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> types{{
        {"mp4", "video/mp4"},   {"m4v", "video/mp4"},    {"mov", "video/quicktime"}, {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},  {"m4a", "audio/mp4"},    {"wav", "audio/wav"},       {"aif", "audio/aiff"},
        {"aiff", "audio/aiff"}, {"ogg", "audio/ogg"},    {"flac", "audio/flac"},     {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"}, {"png", "image/png"},    {"webp", "image/webp"},
    }};
    constexpr std::string_view fallback = "application/octet-stream";

    // filename() returns a temporary, so its text is copied before views are taken into it.
    const std::string name = path.filename().native();
    const auto dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0) return fallback;
    // The keys are lower case, so "Clip.MP4" finds "mp4"; "clip." gives an empty extension, which
    // matches no key.
    const std::string extension = ascii_lowercase(std::string_view(name).substr(dot + 1));
    for (const auto& [key, type] : types)
        if (key == extension) return type;
    return fallback;
}

}  // namespace vantrel::media
