// The stored logins: session files that the test makes by hand, read
// directly and through the token lookup with its cache, and saving and
// removing them.

#include "online/login_session_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/hash.h"
#include "base/json.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

// Expected outermost messages, compared in full. In these tests kPermissions stands for a wrong
// mode of file or folder, kFileInvalid for a file of the wrong kind, size or link count, and
// kExpired for contents that do not make a usable session.
constexpr const char* kPermissions = "登录会话的文件权限无效，请重新登录";
constexpr const char* kFileInvalid = "登录会话文件无效";
constexpr const char* kExpired = "登录会话已失效，请重新登录";
constexpr const char* kUnreadable = "无法读取登录会话";
constexpr const char* kTokenInvalid = "登录令牌无效";
constexpr const char* kNotLoggedIn = "请先登录 Vantrel 账户";

// Gives the exact bytes that saving is expected to write, in this member order and without blanks.
// Nothing is escaped, so a token with quotes or control characters would not give valid JSON here.
std::string session_text(std::string_view origin, std::string_view token, int version = 1) {
    return R"({"version":)" + std::to_string(version) + R"(,"origin":")" + std::string(origin) + R"(","token":")" +
           std::string(token) + R"("})";
}

// Trailing blanks are allowed after a JSON value, so the session stays readable and only its size
// changes. A text longer than the size would be cut.
std::string padded_to(std::string text, std::size_t size) {
    text.resize(size, ' ');
    return text;
}

mode_t mode_of(const fs::path& path) {
    // Zeroed first, so a path that cannot be examined gives mode 0 and fails the comparison. lstat
    // looks at a link itself and not at its target.
    struct stat status {};
    ::lstat(path.c_str(), &status);
    // Drops the file type and keeps the permission bits together with set-user-ID, set-group-ID
    // and sticky.
    return status.st_mode & 07777;
}

// The token, "none", or the failure's outermost message.
std::string token_outcome(const Result<std::optional<std::string>>& result) {
    if (!result.ok()) return "error: " + result.error().message();
    return result->value_or("none");
}

class LoginSessionFiles : public ::testing::Test {
protected:
    // The login cache outlives a single fixture and the tests share one origin, so a login or
    // failure left by one test would answer the next one's lookup.
    void SetUp() override { forget_cached_logins(); }
    void TearDown() override { forget_cached_logins(); }

    fs::path folder() const { return locate_account_sessions_dir(); }
    fs::path file() const { return login_session_path(folder(), origin); }

    // The mode is set by a separate chmod because the one given at creation is subject to the
    // umask. 0700 is the mode that saving gives the folder.
    void make_folder(mode_t mode = 0700) {
        fs::create_directories(folder());
        ::chmod(folder().c_str(), mode);
    }
    // The stream is closed before the chmod, so the bytes are complete and the final mode does not
    // depend on the umask. It also sets the folder back to 0700.
    void write_file(const std::string& bytes, mode_t mode = 0600) {
        make_folder();
        std::ofstream(file(), std::ios::binary) << bytes;
        ::chmod(file().c_str(), mode);
    }

    testing::TempHome home;
    // A token in the surrounding environment would win over the session files, and the tests of
    // the stored login would then see that token.
    testing::ScopedEnv no_token{"VANTREL_CLOUD_TOKEN", std::nullopt};
    const std::string origin{default_cloud_address()};
};

TEST_F(LoginSessionFiles, ReadingFilesMadeByHand) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string expected;
    };
    const std::string good = session_text(origin, "tok");
    // An absent folder or file is an ordinary "none"; something that is present but unfit is an
    // error. The size limit includes its boundary: 32768 bytes are read, 32769 are refused.
    const std::vector<Case> cases{
        {"no folder", [] {}, "none"},
        {"no file", [&] { make_folder(); }, "none"},
        {"a good file", [&] { write_file(good); }, "tok"},
        {"mode 0644", [&] { write_file(good, 0644); }, std::string("error: ") + kPermissions},
        {"mode 0640", [&] { write_file(good, 0640); }, std::string("error: ") + kPermissions},
        {"folder 0755",
         [&] {
             // The order matters: write_file would put the folder back to 0700 if it ran after the
             // chmod.
             write_file(good);
             ::chmod(folder().c_str(), 0755);
         },
         std::string("error: ") + kPermissions},
        {"a symbolic link to a good session",
         [&] {
             // The target is a complete session with mode 0600, so the link itself is the one
             // reason left for the refusal.
             make_folder();
             std::ofstream(folder() / "elsewhere.json") << good;
             ::chmod((folder() / "elsewhere.json").c_str(), 0600);
             fs::create_symlink(folder() / "elsewhere.json", file());
         },
         std::string("error: ") + kUnreadable},
        {"a second hard link",
         [&] {
             // Contents and mode stay good; the second name merely raises the file's link count to
             // two.
             write_file(good);
             fs::create_hard_link(file(), folder() / "second-name");
         },
         std::string("error: ") + kFileInvalid},
        {"a folder in its place",
         [&] {
             // 0700 gives group and others nothing, so the mode is no ground for refusal and the
             // kind of the entry decides.
             make_folder();
             fs::create_directories(file());
             ::chmod(file().c_str(), 0700);
         },
         std::string("error: ") + kFileInvalid},
        {"exactly 32768 bytes", [&] { write_file(padded_to(good, 32768)); }, "tok"},
        {"32769 bytes", [&] { write_file(padded_to(good, 32769)); }, std::string("error: ") + kFileInvalid},
        {"version 2", [&] { write_file(session_text(origin, "tok", 2)); }, std::string("error: ") + kExpired},
        {"version 256", [&] { write_file(session_text(origin, "tok", 256)); }, std::string("error: ") + kExpired},
        {"another origin", [&] { write_file(session_text("https://example.com", "tok")); },
         std::string("error: ") + kExpired},
        {"an empty token", [&] { write_file(session_text(origin, "")); }, std::string("error: ") + kExpired},
        {"not JSON", [&] { write_file("{"); }, std::string("error: ") + kExpired},
        {"a member missing", [&] { write_file(R"({"version":1,"origin":")" + origin + R"("})"); },
         std::string("error: ") + kExpired},
        {"extra members are ignored",
         [&] { write_file(R"({"version":1,"extra":[1],"origin":")" + origin + R"(","token":"tok"})"); }, "tok"},
    };
    for (const Case& c : cases) {
        // Clears links, second names and modes of the case before, so each case builds its folder
        // from nothing.
        fs::remove_all(folder());
        c.make();
        EXPECT_EQ(token_outcome(read_login_session(folder(), origin)), c.expected) << c.name;
    }
}

TEST_F(LoginSessionFiles, FailureTextHidesTheTruncatedToken) {
    const std::string token = "secret-token-value";
    // The text breaks off inside the token, without closing quote and brace. A JSON parser's
    // message may quote what it read last, which here would be the token.
    write_file(R"({"version":1,"origin":")" + origin + R"(","token":")" + token);
    const auto read = read_login_session(folder(), origin);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message(), kExpired);
    // full_text is searched because a cause below the outermost message could carry the quoted
    // input.
    EXPECT_EQ(read.error().full_text().find("secret"), std::string::npos) << read.error().full_text();
}

TEST_F(LoginSessionFiles, FailuresAreCachedUntilReread) {
    write_file(session_text(origin, "tok"), 0644);
    // The first round reads the file and fills the cache; the second must give the same answer
    // from it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto token = require_cloud_token(origin);
        ASSERT_FALSE(token.ok());
        EXPECT_EQ(token.error().message(), kPermissions);
    }
    ::chmod(file().c_str(), 0600);
    // The cache still holds the failure; a re-read replaces it.
    EXPECT_EQ(require_cloud_token(origin).error().message(), kPermissions);
    // Over a cached failure this call reads the file again and keeps the result, which the next
    // lookup then returns. Over a cached token it returns the token without needing the file, as
    // the check after the removal shows.
    EXPECT_EQ(token_outcome(load_cached_login_session(origin)), "tok");
    EXPECT_EQ(require_cloud_token(origin).value(), "tok");
    // A cached token is kept although the file went.
    fs::remove(file());
    EXPECT_EQ(token_outcome(load_cached_login_session(origin)), "tok");
    // Caching nullopt records "not logged in", which replaces the token.
    ASSERT_TRUE(cache_login_token(origin, std::nullopt).ok());
    EXPECT_EQ(require_cloud_token(origin).error().message(), kNotLoggedIn);
}

TEST_F(LoginSessionFiles, EnvironmentTokenFirstAndNeverCached) {
    write_file(session_text(origin, "stored"));
    {
        const testing::ScopedEnv token("VANTREL_CLOUD_TOKEN", "from-env");
        EXPECT_EQ(require_cloud_token(origin).value(), "from-env");
        // No session was stored for this origin: the environment token serves every origin asked
        // for here.
        EXPECT_EQ(require_cloud_token("https://example.com").value(), "from-env");
    }
    {
        const testing::ScopedEnv empty("VANTREL_CLOUD_TOKEN", "");
        // An empty variable counts as unset. Had the lookups above cached "from-env" for this
        // origin, it would come back here in place of "stored".
        EXPECT_EQ(require_cloud_token(origin).value(), "stored");
    }
    EXPECT_EQ(require_cloud_token(origin).value(), "stored");
}

TEST_F(LoginSessionFiles, SavingAndRemoving) {
    struct Case {
        std::size_t token_bytes;
        std::optional<std::string> failure;
    };
    // A token may have 1 to 16384 bytes; the cases take both ends and the first length beyond
    // each.
    for (const Case& c : std::vector<Case>{{1, std::nullopt}, {16384, std::nullopt}, {16385, kTokenInvalid},
                                           {0, kTokenInvalid}}) {
        // Removes the whole data folder, so a successful save has to create it and the session
        // folder, both with 0700, and a refused one must leave neither session folder nor file.
        fs::remove_all(home.data_dir());
        const std::string token(c.token_bytes, 't');
        const auto saved = save_login_session(folder(), origin, token);
        if (c.failure) {
            ASSERT_FALSE(saved.ok());
            EXPECT_EQ(saved.error().message(), *c.failure);
            EXPECT_FALSE(fs::exists(folder())) << "nothing is touched";
            continue;
        }
        ASSERT_TRUE(saved.ok()) << saved.error().full_text();
        EXPECT_EQ(mode_of(folder()), 0700u);
        EXPECT_EQ(mode_of(home.data_dir()), 0700u);
        // The name is spelled out here, not taken from login_session_path: a change to the naming
        // would leave stored logins unfound, and file() alone would follow the change unnoticed.
        const fs::path named = home.data_dir() / "account-sessions" / (sha256_hex(origin) + ".json");
        EXPECT_EQ(mode_of(named), 0600u);
        EXPECT_EQ(*read_file_bytes(file()), session_text(origin, token));
        EXPECT_EQ(token_outcome(read_login_session(folder(), origin)), token);
        const auto entries = std::distance(fs::directory_iterator(folder()), fs::directory_iterator{});
        EXPECT_EQ(entries, 1) << "no temporary file stays";
    }
    ASSERT_TRUE(remove_login_session(folder(), origin).ok());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(remove_login_session(folder(), origin).ok()) << "a missing file is fine";
}

// A line break in a token would end the Authorization field and add fields
// of the token's choosing: such a token is never stored, read or used.
TEST_F(LoginSessionFiles, TokensThatWouldBreakTheirHeader) {
    const std::string stored = session_text(origin, "stored");
    // The last token needs its length of 5, since a string built from the literal alone would end
    // at the NUL.
    for (const std::string& token : std::vector<std::string>{"tok\r\nX-Evil: 1", "tok\nX-Evil: 1", "tok\rX", "tok\x01",
                                                             "tok\x7f", std::string("tok\0x", 5)}) {
        // The round before left a session folder behind, which would spoil the check that a
        // refused save creates nothing.
        fs::remove_all(home.data_dir());
        const auto saved = save_login_session(folder(), origin, token);
        ASSERT_FALSE(saved.ok()) << ::testing::PrintToString(token);
        EXPECT_EQ(saved.error().message(), kTokenInvalid);
        EXPECT_FALSE(fs::exists(folder())) << "nothing is touched";

        // Built as Json so that the control characters are escaped. The file is then well-formed
        // and has the right version and origin, so the token itself causes the refusal.
        Json session = Json::object();
        session["version"] = 1;
        session["origin"] = origin;
        session["token"] = token;
        write_file(to_compact_json(session));
        EXPECT_EQ(token_outcome(read_login_session(folder(), origin)), std::string("error: ") + kExpired)
            << ::testing::PrintToString(token);

        if (token.find('\0') != std::string::npos) continue;  // an environment value ends at its first NUL
        // A usable login lies ready, so quietly skipping the bad environment token would succeed
        // and show up as a failure of this test.
        write_file(stored);
        const testing::ScopedEnv from_env("VANTREL_CLOUD_TOKEN", token);
        const auto required = require_cloud_token(origin);
        ASSERT_FALSE(required.ok()) << "not passed over for the stored login: " << ::testing::PrintToString(token);
        EXPECT_EQ(required.error().message(), kTokenInvalid);
        EXPECT_EQ(required.error().full_text().find("tok"), std::string::npos) << "the failure names no token";
    }
    EXPECT_TRUE(save_login_session(folder(), origin, "tok\twith-a-tab").ok()) << "a tab is allowed in a header";
}

TEST_F(LoginSessionFiles, PrivateFolderRefusedForEverything) {
    make_folder(0755);
    // Both calls run before the first check. Neither may repair the folder's mode, or the read
    // below would no longer be refused.
    for (const auto& failure : {save_login_session(folder(), origin, "tok"), remove_login_session(folder(), origin)}) {
        ASSERT_FALSE(failure.ok());
        EXPECT_EQ(failure.error().message(), kPermissions);
    }
    EXPECT_EQ(token_outcome(read_login_session(folder(), origin)), std::string("error: ") + kPermissions);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(LoginSessionFiles, SaveReplacesAnOlderSession) {
    ASSERT_TRUE(save_login_session(folder(), origin, "first").ok());
    ASSERT_TRUE(save_login_session(folder(), origin, "second").ok());
    EXPECT_EQ(token_outcome(read_login_session(folder(), origin)), "second");
    // The folder has to go first, since an ordinary file is to take its name. Saving and reading
    // then fail with messages of their own; the read must not report "none" as it does for a
    // missing folder.
    fs::remove_all(folder());
    std::ofstream(home.data_dir() / "account-sessions") << "not a folder";
    const auto saved = save_login_session(folder(), origin, "tok");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message(), "无法创建登录会话目录");
    EXPECT_EQ(token_outcome(read_login_session(folder(), origin)), "error: 登录会话目录无效");
}

}  // namespace
}  // namespace vantrel::online
