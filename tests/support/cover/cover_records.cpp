/*
 * Builds cover records as JSON for tests: one cover of fixed defaults, or a group that files such
 * covers under their size keys.
 */
#include "tests/support/cover/cover_records.h"

#include <string>

namespace vantrel::testing {

Json test_cover(std::uint32_t width, std::uint32_t height, const Json& members) {
    Json cover = {{"width", width},        {"height", height},      {"title", "封面标题"}, {"subtitle", "副标题"},
                  {"template", "minimal"}, {"position", "bottom"}, {"fontSize", 120u},   {"color", "#ffffff"},
                  {"shade", 0.2},          {"zoom", 1.0},          {"offsetX", 0.0},     {"offsetY", 0.0}};
    // Goes one level deep: a member whose value is an object replaces the default whole rather
    // than merging into it.
    for (const auto& [key, value] : members.items()) cover[key] = value;
    return cover;
}

std::string size_key(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + ":" + std::to_string(height);
}

Json test_cover_group(const char* active_size, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> sizes) {
    Json variants = Json::object();
    // 1080 by 1920 is filed under "1080:1920"; a size given twice keeps one entry.
    for (const auto& [width, height] : sizes) variants[size_key(width, height)] = test_cover(width, height);
    return Json{{"activeSize", active_size}, {"variants", std::move(variants)}};
}

}  // namespace vantrel::testing
