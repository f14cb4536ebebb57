/*
 * Reads whole files through descriptors with a byte limit, and replaces files by filling a
 * temporary one and renaming it over the target. The readers share one loop that also closes the
 * descriptor. Both atomic writers share one template and differ in how they fill the file; the
 * JSON writer picks its own temporary name, which a matching check can later recognise.
 */
#include "base/files.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "base/pretty_json_output.h"
#include "base/unicode.h"
#include "base/uuid.h"

namespace vantrel {

namespace {

// No JSON record of this program comes near this; it only bounds memory.
constexpr std::uint64_t kMaxJsonFileBytes = 512ull << 20;

// Reads up to `limit` bytes of `fd` and closes it; room for `expected`
// bytes is made at once, so that a large file is not copied as it grows.
Result<std::string> read_and_close(int fd, std::size_t limit, std::size_t expected = 0) {
    std::string bytes;
    bytes.reserve(std::min(limit, expected));
    char buffer[65536];
    while (bytes.size() < limit) {
        // Never asks for more than is still allowed: with a limit of 100000, a full first read
        // takes 65536 bytes and the next asks for at most 34464.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved because close may overwrite errno.
            const int saved = errno;
            ::close(fd);
            return Error::from_errno(saved);
        }
        // Zero means end of file, so a file shorter than the limit ends here.
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
    return read_file_prefix(path, std::numeric_limits<std::size_t>::max());
}

Result<std::string> read_file_prefix(const std::filesystem::path& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error::from_errno(errno);
    return read_and_close(fd, limit);
}

Result<std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t limit) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; the
    // type is then checked on what was opened, not on the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Error::from_errno(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int saved = errno;
        ::close(fd);
        return Error::from_errno(saved);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        // A folder fails as reading it would.
        if (S_ISDIR(status.st_mode)) return Error::from_errno(EISDIR);
        return Error("不是普通文件：" + path_display(path));
    }
    const auto too_large = [&] {
        return Error("文件过大（超过 " + std::to_string(limit >> 20) + " MiB）：" + path_display(path));
    };
    // Refuses by the reported size before any content is read or memory reserved.
    if (static_cast<std::uint64_t>(status.st_size) > limit) {
        ::close(fd);
        return too_large();
    }
    // One byte past the limit tells a file that grew while it was read.
    const std::size_t cap = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX - 1)) + 1;
    // With a limit of 10 the cap is 11: a file of 10 bytes passes, while one that has grown to 12
    // yields 11 bytes and is refused below. The reported size only reserves room.
    std::string bytes = TRY(read_and_close(fd, cap, static_cast<std::size_t>(status.st_size) + 1));
    if (bytes.size() > limit) return too_large();
    return bytes;
}

Result<Json> read_json_file(const std::filesystem::path& path) {
    const std::string bytes = TRY(read_regular_file(path, kMaxJsonFileBytes));
    return parse_json(bytes);
}

std::filesystem::path sibling_temp_path(const std::filesystem::path& target, std::string_view temp_name) {
    std::filesystem::path temp = target;
    // Only the last extension goes: "a.tar.gz" with "x" becomes "a.tar.x". The dot is added when
    // the name does not start with one.
    temp.replace_extension(std::string(temp_name));
    return temp;
}

Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno);
        }
        // A short write leaves the rest in the view for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void> sync_file(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return Error::from_errno(errno);
    }
    return {};
}

namespace {

// `write` fills the exclusively created temporary file; then fsync, the
// permissions, the rename, and the temporary name unlinked whatever happened.
template <typename Write>
Result<void> replace_atomically(const std::filesystem::path& target, const std::filesystem::path& temp_path,
                                mode_t mode, std::optional<mode_t> permissions, const Write& write) {
    // O_EXCL makes an existing temporary file an error. Returning here, before the unlink below,
    // leaves that other file untouched.
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return Error::from_errno(errno);
    Result<void> outcome = write(fd);
    // Each step runs only if those before it succeeded, so the first failure is the one reported
    // and the target is replaced only by fully written, synchronised content.
    if (outcome.ok()) outcome = sync_file(fd);
    // Unlike the mode given to open, fchmod is not reduced by the umask.
    if (outcome.ok() && permissions && ::fchmod(fd, *permissions) != 0) outcome = Error::from_errno(errno);
    // After a successful rename the temporary name no longer exists, so the unlink below finds
    // nothing to remove.
    if (outcome.ok() && ::rename(temp_path.c_str(), target.c_str()) != 0) outcome = Error::from_errno(errno);
    ::close(fd);
    ::unlink(temp_path.c_str());
    return outcome;
}

}  // namespace

Result<void> write_bytes_atomically(const std::filesystem::path& target, std::string_view bytes,
                                    const std::filesystem::path& temp_path, mode_t mode,
                                    std::optional<mode_t> permissions) {
    return replace_atomically(target, temp_path, mode, permissions, [bytes](int fd) { return write_all(fd, bytes); });
}

namespace {
constexpr std::string_view kAtomicTempSuffix = ".tmp";
// 32 hexadecimal digits and four hyphens.
constexpr std::size_t kUuidTextSize = 36;
}  // namespace

Result<void> write_json_atomically(const std::filesystem::path& target, const Json& value) {
    // A new UUID for each call keeps concurrent writers of one target from colliding on the
    // exclusive create.
    const auto temp = sibling_temp_path(target, new_uuid_v4() + std::string(kAtomicTempSuffix));
    return replace_atomically(target, temp, 0600, std::nullopt, [&value](int fd) { return write_pretty_json(fd, value); });
}

bool is_atomic_write_temp_name(std::string_view name, const std::filesystem::path& target) {
    // The empty name strips the extension, so "project.json" gives the prefix "project.".
    const std::string prefix = sibling_temp_path(target, "").filename().string() + ".";
    // For that prefix the length must be 8 + 36 + 4 = 48. The exact length also keeps prefix, UUID
    // and suffix from overlapping.
    if (name.size() != prefix.size() + kUuidTextSize + kAtomicTempSuffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(kAtomicTempSuffix)) return false;
    const std::string_view uuid = name.substr(prefix.size(), kUuidTextSize);
    const auto parsed = parse_uuid(uuid);
    // Formatting the parsed value again admits only the spelling that format_uuid itself produces.
    return parsed && format_uuid(*parsed) == uuid;
}

std::string path_display(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

bool names_regular_file(const std::filesystem::path& path) noexcept {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

Result<void> create_folder_with_parents(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Judged by the error code, since create_directories also returns false for a folder that
    // already exists.
    if (error) return Error(error.message());
    return {};
}

}  // namespace vantrel
