/*
 * Picks an asset's content type, first from the extension of its path, then from the opening bytes
 * of its content. A listed extension decides without a look at the content.
 */
#include "app_config/asset_content_type.h"

#include <array>
#include <string>
#include <utility>

namespace vantrel::app_config {
namespace {

std::string lower_extension(std::string_view path) {
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the name.
    // Dots in folders do not count: "/v1.2/readme" has no extension, while "/a/Logo.PNG" gives
    // "png".
    const auto name = path.substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

}  // namespace

std::string_view asset_content_type(std::string_view path, std::string_view content) {
    // Keys must be lower case to match lower_extension. The count must equal the number of pairs:
    // a larger one adds empty pairs, and an empty key would match a path without an extension and
    // return an empty type.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> types{{
        {"html", "text/html"},       {"htm", "text/html"},         {"js", "text/javascript"},
        {"mjs", "text/javascript"},  {"css", "text/css"},          {"json", "application/json"},
        {"map", "application/json"}, {"svg", "image/svg+xml"},     {"png", "image/png"},
        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},       {"webp", "image/webp"},
        {"ico", "image/x-icon"},     {"woff2", "font/woff2"},      {"woff", "font/woff"},
        {"txt", "text/plain"},       {"md", "text/markdown"},      {"wasm", "application/wasm"},
    }};
    const std::string extension = lower_extension(path);
    for (const auto& [key, type] : types)
        if (key == extension) return type;

    // Reached for a missing or unlisted extension, so PNG data named "logo.bin" is still
    // image/png.
    if (content.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
    if (content.starts_with("wOF2")) return "font/woff2";
    return "application/octet-stream";
}

}  // namespace vantrel::app_config
