#pragma once
// Text files that agents and the user keep in a project's resource folders:
// listing, reading and writing under fixed path rules, with the SHA-256 of
// the content last read guarding every update.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

inline constexpr std::size_t max_workspace_text_bytes = 131072;

// The absolute path of `relative` inside the project folder: first component
// one of documents, generated, media, exports (only the first two with
// `for_write`), no hidden names, no "..", no symbolic link on the way.
Result<std::filesystem::path> resolve_workspace_path(const std::filesystem::path& project_directory,
                                                     std::string_view relative, bool for_write);

// A regular file of at most 128 KiB of UTF-8 without NUL bytes.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Via ".vantrel-<uuid>.tmp" beside the target (mode 0600), synchronised,
// renamed over it; the temporary file never outlives the call.
Result<void> replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Ascending byte order of `name`, stable; entries without a text name first.
void sort_entries_by_name(Json& entries);

Result<Json> get_project_workspace(std::string_view project_id);
// Without a path (or with an empty one) the four roots.
Result<Json> list_project_files(std::string_view project_id, std::optional<std::string_view> path);
Result<Json> read_project_file(std::string_view project_id, std::string_view path);
// A new file needs no digest; an existing one only with the digest it has now.
Result<Json> write_project_file(std::string_view project_id, std::string_view path, std::string_view content,
                                std::optional<std::string_view> expected_sha256);

}  // namespace vantrel::store
