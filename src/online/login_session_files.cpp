/*
 * Keeps one bearer token per origin as a small JSON file whose name is the SHA-256 of the origin.
 * Reading checks the folder, opens the file, checks the open descriptor and only then parses the
 * bytes. An absent folder or file means no login, while a file that is present but unacceptable is
 * an error. Saving and removing pass through the same folder check, and saving writes just the
 * fields that parse_session asks for.
 */
#include "online/login_session_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/files.h"
#include "base/hash.h"
#include "base/json.h"
#include "base/uuid.h"
#include "net/header_value.h"
#include "store/data_directory.h"

namespace vantrel::online {

namespace {

// Twice the longest token, which leaves 16384 bytes for the origin, the JSON around the values and
// any escapes.
constexpr std::uint64_t kMaxSessionFileBytes = 32768;
constexpr std::size_t kMaxTokenBytes = 16384;
constexpr const char* kPermissionsInvalid = "登录会话的文件权限无效，请重新登录";
constexpr const char* kFileInvalid = "登录会话文件无效";
constexpr const char* kSessionExpired = "登录会话已失效，请重新登录";

// mkdir -p where every folder made gets mode 0700.
Result<void> make_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    // For "/a/b" this tries "/", "/a" and "/a/b" in turn. A folder that already exists answers
    // EEXIST and keeps the mode it has.
    for (const auto& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return Error::from_errno(errno);
    }
    // EEXIST is also the answer when a plain file has the name, so the last component still has to
    // prove that it is a directory.
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return Error::from_errno(errno);
    if (!S_ISDIR(status.st_mode)) return Error::from_errno(ENOTDIR);
    return {};
}

// The parser's words without the text it stopped at, which may be part of
// the token.
std::string parse_failure_text(const Error& error) {
    std::string text = error.message();
    if (const std::size_t cut = text.find("; last read"); cut != std::string::npos) text.resize(cut);
    return text;
}

Result<std::string> parse_session(std::string_view bytes, std::string_view origin) {
    auto parsed = parse_json(bytes);
    if (!parsed.ok()) return Error(parse_failure_text(parsed.error())).wrap(kSessionExpired);
    const Json& session = parsed.value();
    if (!session.is_object()) return Error("a session is an object").wrap(kSessionExpired);
    const Json* version = json_member(session, "version");
    if (!version) return Error("missing field `version`").wrap(kSessionExpired);
    // The unsigned test comes first, so a negative number never reaches the conversion. Versions 0
    // and 2 to 255 pass here and fail below with the plain message.
    if (!version->is_number_unsigned() || version->get<std::uint64_t>() > 255)
        return Error("`version` is not an integer from 0 to 255").wrap(kSessionExpired);
    const std::string* stored_origin = json_string_member(session, "origin");
    if (!stored_origin) return Error("`origin` is missing or not a text").wrap(kSessionExpired);
    const std::string* token = json_string_member(session, "token");
    if (!token) return Error("`token` is missing or not a text").wrap(kSessionExpired);
    // The file name already depends on the origin, but comparing the stored one as well refuses a
    // file that was copied or renamed to another origin's name.
    if (version->get<std::uint64_t>() != 1 || *stored_origin != origin || token->empty()) return Error(kSessionExpired);
    if (!net::is_valid_header_value(*token))
        return Error("the token holds a control character").wrap(kSessionExpired);
    return *token;
}

// Reads the open session file and closes it.
Result<std::string> read_session_bytes(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // close() may overwrite errno, so it is kept before the descriptor is released.
        const int saved = errno;
        ::close(fd);
        return Error::from_errno(saved).wrap("无法读取登录会话");
    }
    // The first failed check decides the message, and all failures leave through one place that
    // closes the descriptor. A link count other than 1 is refused, so the file may not have a
    // second hard link.
    Result<void> checked = {};
    if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) > kMaxSessionFileBytes)
        checked = Error(kFileInvalid);
    else if (auto access = check_owner_only_access(status.st_mode, status.st_uid); !access.ok())
        checked = std::move(access);
    else if (status.st_nlink != 1)
        checked = Error(kFileInvalid);
    if (!checked.ok()) {
        ::close(fd);
        return std::move(checked).error();
    }
    std::string bytes;
    char buffer[8192];
    // The size seen by fstat may be outdated by now, so the loop has its own bound. It can
    // overshoot by one buffer at most, and the test after it then refuses the bytes.
    while (bytes.size() <= kMaxSessionFileBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            return Error::from_errno(saved).wrap("无法读取登录会话");
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (bytes.size() > kMaxSessionFileBytes) return Error(kFileInvalid);
    return bytes;
}

}  // namespace

std::filesystem::path locate_account_sessions_dir() { return store::resolve_data_directory() / "account-sessions"; }

std::filesystem::path login_session_path(const std::filesystem::path& folder, std::string_view origin) {
    return folder / (sha256_hex(origin) + ".json");
}

Result<void> check_login_token(std::string_view token) {
    if (token.empty() || token.size() > kMaxTokenBytes || !net::is_valid_header_value(token)) return Error("登录令牌无效");
    return {};
}

Result<void> check_owner_only_access(mode_t mode, uid_t owner) {
    // The mask keeps the group and other bits: 0600 and 0700 leave nothing, while 0640 leaves 0040
    // and fails.
    if (owner != ::geteuid() || (mode & 0077) != 0) return Error(kPermissionsInvalid);
    return {};
}

Result<SessionsDir> check_account_sessions_dir(const std::filesystem::path& folder, bool create) {
    if (create)
        if (auto made = make_private_folders(folder); !made.ok())
            return std::move(made).error().wrap("无法创建登录会话目录");
    struct stat status {};
    // lstat, unlike the stat in make_private_folders, does not follow a link in the last
    // component, so a link to a directory gets through creation but is refused below.
    if (::lstat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) return SessionsDir::absent;
        return Error::from_errno(errno).wrap("无法读取登录会话目录");
    }
    if (!S_ISDIR(status.st_mode)) return Error("登录会话目录无效");
    TRY(check_owner_only_access(status.st_mode, status.st_uid));
    return SessionsDir::present;
}

Result<std::optional<std::string>> read_login_session(const std::filesystem::path& folder, std::string_view origin) {
    if (TRY(check_account_sessions_dir(folder, false)) == SessionsDir::absent) return std::optional<std::string>();
    const std::filesystem::path path = login_session_path(folder, origin);
    // Non-blocking, so that a FIFO in its place does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Only a missing file counts as no login. A symbolic link under this name fails the open
        // because of O_NOFOLLOW and is reported as an error.
        if (errno == ENOENT) return std::optional<std::string>();
        return Error::from_errno(errno).wrap("无法读取登录会话");
    }
    // read_session_bytes takes over the descriptor and closes it on every return, so an early exit
    // here leaks nothing.
    const std::string bytes = TRY(read_session_bytes(fd));
    return std::optional<std::string>(TRY(parse_session(bytes, origin)));
}

Result<void> save_login_session(const std::filesystem::path& folder, std::string_view origin, std::string_view token) {
    // Checked before the folder is made, so a refused token changes nothing on disk.
    TRY(check_login_token(token));
    TRY(check_account_sessions_dir(folder, true));
    Json session = Json::object();
    session["version"] = 1;
    session["origin"] = std::string(origin);
    session["token"] = std::string(token);
    // The temporary file sits in the same folder so that the rename stays within one file system,
    // and the fresh UUID keeps simultaneous saves from sharing a name.
    const std::filesystem::path temp = folder / (new_uuid_v4() + ".tmp");
    return write_bytes_atomically(login_session_path(folder, origin), to_compact_json(session), temp, 0600, 0600);
}

Result<void> remove_login_session(const std::filesystem::path& folder, std::string_view origin) {
    if (TRY(check_account_sessions_dir(folder, false)) == SessionsDir::absent) return {};
    const std::filesystem::path path = login_session_path(folder, origin);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Error::from_errno(errno).wrap("无法移除登录会话");
    return {};
}

}  // namespace vantrel::online
