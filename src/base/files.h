#pragma once
// Whole-file reads and atomic replacement: readers in any process see either
// the complete old file or the complete new one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "base/json.h"
#include "base/result.h"

namespace vantrel {

Result<std::string> read_file_bytes(const std::filesystem::path& path);
// The file's first `limit` bytes (all of a shorter file).
Result<std::string> read_file_prefix(const std::filesystem::path& path, std::size_t limit);
// A regular file (checked on the opened descriptor: a link to a device or a
// FIFO is refused without blocking) of at most `limit` bytes.
Result<std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t limit);
// The JSON document in a regular file of at most 512 MiB.
Result<Json> read_json_file(const std::filesystem::path& path);

// The target with the extension of its file name replaced by `temp_name`
// (project.json → project.<temp_name>); a name without extension gets
// "." + temp_name appended. Always in the target's folder.
std::filesystem::path sibling_temp_path(const std::filesystem::path& target, std::string_view temp_name);

// Pretty JSON into a fresh sibling temporary file (mode 0600), synchronised
// to the device, renamed over the target; the temporary path is unlinked on
// every way out.
Result<void> write_json_atomically(const std::filesystem::path& target, const Json& value);
// Whether `name` is the name write_json_atomically gives a temporary file
// of `target`: "<stem>.<lower-case hyphenated UUID>.tmp". A writer killed
// before its rename leaves such a file; whoever owns the target may remove it.
bool is_atomic_write_temp_name(std::string_view name, const std::filesystem::path& target);
inline Result<void> write_json_atomically_path(const std::filesystem::path& target, const Json& value) {
    return write_json_atomically(target, value);
}

// The general form: `bytes` into `temp_path` (created exclusively with
// `mode`), fsync, rename over `target`, unlink `temp_path` whatever happened.
// With `permissions`, the file gets exactly those bits before the rename.
Result<void> write_bytes_atomically(const std::filesystem::path& target, std::string_view bytes,
                                    const std::filesystem::path& temp_path, mode_t mode,
                                    std::optional<mode_t> permissions = std::nullopt);

// Writes all of `bytes` to `fd`, retrying short and interrupted writes.
Result<void> write_all(int fd, std::string_view bytes);
// Full synchronisation of `fd` to the storage device, retried on EINTR.
Result<void> sync_file(int fd);

// The path as UTF-8 text for messages, invalid sequences replaced.
std::string path_display(const std::filesystem::path& path);

// Creates the folder with its missing parents (mode 0777 before the umask);
// an existing folder is no failure.
Result<void> create_folder_with_parents(const std::filesystem::path& folder);

// `path` names a regular file once links are followed; any failure is false.
bool names_regular_file(const std::filesystem::path& path) noexcept;

}  // namespace vantrel
