/*
 * Compares paths as component lists cut from their text; only canonical_path consults the file
 * system.
 */
#include "base/paths.h"

#include <algorithm>
#include <system_error>

namespace vantrel {

// The returned views point into `text`, which must outlive them.
std::vector<std::string_view> path_components(std::string_view text) {
    std::vector<std::string_view> components;
    if (text.starts_with('/')) components.push_back("/");
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        const std::string_view part = text.substr(start, slash - start);
        // "./a" gives "." and "a", but "/./a" gives "/" and "a", because the root already precedes
        // the dot.
        if (!part.empty() && (part != "." || components.empty())) components.push_back(part);
        // After the last part this becomes size + 1, which ends the loop.
        start = slash + 1;
    }
    return components;
}

bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& base) {
    const auto path_parts = path_components(path.native());
    const auto base_parts = path_components(base.native());
    // Without this check std::equal would read past the end of the shorter `path_parts`.
    if (base_parts.size() > path_parts.size()) return false;
    return std::equal(base_parts.begin(), base_parts.end(), path_parts.begin());
}

Result<std::filesystem::path> path_from_text(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return Error("路径不能包含空字符");
    return std::filesystem::path(text);
}

Result<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    if (ec) return Error::from_errno(ec.value());
    return canonical;
}

}  // namespace vantrel
