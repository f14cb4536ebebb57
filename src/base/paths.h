#pragma once
// Path relations decided on components, never on text.

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel {

// The components of a path's text, with the spellings that name the same
// place folded: "/" first when absolute, then the names between slashes,
// without empty ones (repeated or trailing slashes) and without "." except
// as the first component of a relative path. ".." stays a name: nothing is
// resolved, so "a//b/./c/" and "a/b/c" agree and "./a" differs from "a".
std::vector<std::string_view> path_components(std::string_view text);

// True when the path_components of `base` are a prefix of those of `path`:
// "/a/bc" does not lie under "/a/b".
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& base);

// The text as a path. The system reads a path only up to a NUL, so a text
// holding one ("clip.mp4\0.txt" names "clip.mp4") is refused.
Result<std::filesystem::path> path_from_text(std::string_view text);

// The absolute path with every link, "." and ".." resolved; the path must exist.
Result<std::filesystem::path> canonical_path(const std::filesystem::path& path);

}  // namespace vantrel
