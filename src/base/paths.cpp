#include "base/paths.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace vantrel {

bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& base) {
    // Empty components (a trailing separator) carry no name and are skipped,
    // so "/a/b/" is a prefix of "/a/b/c" just as "/a/b" is.
    auto components = [](const std::filesystem::path& p) {
        std::vector<std::filesystem::path> parts;
        for (const auto& part : p)
            if (!part.empty()) parts.push_back(part);
        return parts;
    };
    const auto path_parts = components(path);
    const auto base_parts = components(base);
    if (base_parts.size() > path_parts.size()) return false;
    return std::equal(base_parts.begin(), base_parts.end(), path_parts.begin());
}

Result<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    if (ec) return Error::from_errno(ec.value());
    return canonical;
}

}  // namespace vantrel
