/*
 * Exercises the text file access to a project's folder: writing, reading, listing and the
 * workspace record. Each test works on a new project without assets in a temporary home and checks
 * both the returned message and what is on disk. A write has to pass the path rules, the text
 * limits, the protection of imported media and the write lock; to replace a file it also needs the
 * digest from the last read. Files that a write would refuse are placed directly with the support
 * helpers.
 */
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

#include "base/hash.h"
#include "store/workspace_files.h"
#include "tests/support/child_lock.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {
namespace fs = std::filesystem;

// Every entry below the folder, with its size: what a refused call must not change.
std::set<std::string> snapshot(const fs::path& folder) {
    // A set is sorted, so two snapshots compare equal whatever order the directory is walked in.
    // The iterator doesn't descend into linked directories, so a link appears as one entry without
    // its target's contents.
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = entry.path().lexically_relative(folder).string();
        if (entry.is_regular_file()) line += " " + std::to_string(entry.file_size());
        entries.insert(line);
    }
    return entries;
}

// The leading :: is needed: inside this namespace a plain `testing` finds vantrel::testing, which
// holds the support helpers, and not the test library.
class WorkspaceFiles : public ::testing::Test {
protected:
    void SetUp() override { project_ = testing::write_test_project(Json::array()); }

    // Gives a success a text of its own, so an unexpected success shows up as a plain mismatch
    // instead of an attempt to read an error that isn't there.
    std::string error_of(const Result<Json>& result) {
        return result.ok() ? "(no error)" : result.error().message();
    }
    // Leaving out the digest says that the file is expected to be new.
    Result<Json> write(std::string_view path, std::string_view content,
                       std::optional<std::string_view> sha = std::nullopt) {
        return write_project_file(project_.id, path, content, sha);
    }

    testing::TempHome home_;
    testing::TestProject project_;
};

TEST_F(WorkspaceFiles, PathRulesRefuseBeforeTouchingAnything) {
    // Does more than add a file: the first write also creates the workspace folders, and the
    // second link below needs `generated` to exist.
    ASSERT_TRUE(write("documents/existing.txt", "kept").ok());
    fs::create_directories(project_.folder / "documents" / "real");
    // One link stays inside `documents`, the next leads out of the project. Both must be refused,
    // so the target of a link makes no difference.
    fs::create_symlink(project_.folder / "documents" / "real", project_.folder / "documents" / "link");
    fs::create_symlink(home_.root(), project_.folder / "generated" / "out");
    // Taken after the setup is complete, so any later difference comes from a refused call.
    const auto before = snapshot(project_.folder);

    const std::string relative = "需要项目内相对路径";
    const std::string roots = "文件操作限于 documents、generated、media、exports；工程状态请使用项目工具";
    // Some cases are close neighbours. A leading .. gets the message for relative paths, a later
    // one the message about .. parts. Root names are matched with their case, so `Documents` isn't
    // a root. The explicit length 17 keeps the zero byte and everything after it in the path.
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {"", relative},
        {"/etc/passwd", relative},
        {"documents\\a.txt", relative},
        {"documents/c:a.txt", relative},
        {std::string("documents/a\0b.txt", 17), relative},
        {"./documents/a.txt", relative},
        {"../outside.txt", relative},
        {"notes/a.txt", roots},
        {"Documents/a.txt", roots},
        {"project.json", roots},
        {".vantrel/file-write.lock", roots},
        {"media/a.txt", "只可写入 documents 或 generated"},
        {"exports/a.txt", "只可写入 documents 或 generated"},
        {"documents/../project.json", "路径不能包含 .. 或绝对路径"},
        {"documents/real/../../x.txt", "路径不能包含 .. 或绝对路径"},
        {"documents/.git/config", "不能访问隐藏文件或内部状态"},
        {"generated/.hidden", "不能访问隐藏文件或内部状态"},
        {"documents/link/a.txt", "不能通过符号链接访问项目文件"},
        {"generated/out/escape.txt", "不能通过符号链接访问项目文件"},
        {"documents", "需要文件路径"},
        {"generated/", "需要文件路径"},
        {"documents/./", "需要文件路径"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(write(c.path, "x")), c.message) << c.path;
        // Compared after each case, so a change is reported with the path that caused it.
        EXPECT_EQ(snapshot(project_.folder), before) << c.path;
    }
    // Reading follows the same rules, without the write-only ones.
    EXPECT_EQ(error_of(read_project_file(project_.id, "/etc/passwd")), relative);
    EXPECT_EQ(error_of(read_project_file(project_.id, "documents/.git/config")), "不能访问隐藏文件或内部状态");
    EXPECT_EQ(error_of(read_project_file(project_.id, "documents/link/a.txt")), "不能通过符号链接访问项目文件");
    EXPECT_EQ(error_of(list_project_files(project_.id, "documents/link")), "不能通过符号链接访问项目文件");
    EXPECT_EQ(snapshot(project_.folder), before);
}

TEST_F(WorkspaceFiles, ContentLimits) {
    // Exactly at the limit and therefore accepted; one more byte is refused.
    const std::string full(max_workspace_text_bytes, 'a');
    EXPECT_TRUE(write("documents/full.txt", full).ok());
    const std::string content_message = "只支持不超过 128 KiB 的 UTF-8 文本";
    EXPECT_EQ(error_of(write("documents/big.txt", full + "a")), content_message);
    // The length 3 is needed to keep the zero byte, since the string would otherwise end after the
    // first letter. A zero byte is refused although it is valid UTF-8.
    EXPECT_EQ(error_of(write("documents/nul.txt", std::string("a\0b", 3))), content_message);
    // The byte ff can't occur in UTF-8 at all.
    EXPECT_EQ(error_of(write("documents/bad.txt", "a\xff")), content_message);
    EXPECT_FALSE(fs::exists(project_.folder / "documents" / "big.txt"));

    const fs::path documents = project_.folder / "documents";
    // Put on disk directly, because the writing function has just refused these contents and
    // reading must be tested on its own.
    testing::write_text(documents / "big.txt", full + "a");
    testing::write_text(documents / "nul.txt", std::string("a\0b", 3));
    // Ends with the first byte of a two-byte character whose second byte is missing.
    testing::write_text(documents / "bad.txt", "caf\xc3");
    // Reading a directory must give the same message as reading a missing file.
    fs::create_directories(documents / "folder");
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"documents/big.txt", "文本文件最大为 128 KiB"},
        {"documents/nul.txt", "只支持 UTF-8 文本文件"},
        {"documents/bad.txt", "只支持 UTF-8 文本文件"},
        {"documents/missing.txt", "文件不存在"},
        {"documents/folder", "文件不存在"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(read_project_file(project_.id, c.path)), c.message) << c.path;
    EXPECT_EQ(MUST(read_project_file(project_.id, "documents/full.txt"))["content"].get<std::string>().size(),
              max_workspace_text_bytes);
}

// Walks through the life of one file: created without a digest, refused without one once it
// exists, then replaced with the digest that the read returned.
TEST_F(WorkspaceFiles, UpdatesNeedTheDigestLastRead) {
    const Json written = MUST(write("documents/plans/script.md", "first"));
    // Compares the text form, so the order of the members is checked as well. The folder `plans`
    // didn't exist before; the write created it.
    EXPECT_EQ(written.dump(), Json({{"path", "documents/plans/script.md"},
                                    {"absolutePath", (project_.folder / "documents/plans/script.md").string()},
                                    {"sha256", sha256_hex("first")},
                                    {"size", 5u},
                                    {"imported", false}})
                                  .dump());
    EXPECT_EQ(error_of(write("documents/plans/script.md", "second")),
              "文件已存在；请先读取文件，并传入 expectedSha256");
    const Json read = MUST(read_project_file(project_.id, "documents/plans/script.md"));
    EXPECT_EQ(read["content"], "first");
    const std::string sha = read["sha256"].get<std::string>();
    // The digest is compared as text: the same value in capitals counts as a changed file.
    std::string upper = sha;
    // The cast to unsigned char is required because toupper is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(error_of(write("documents/plans/script.md", "second", upper)), "文件已被其他操作修改，请重新读取");
    EXPECT_TRUE(write("documents/plans/script.md", "second", sha).ok());
    EXPECT_EQ(testing::read_text(project_.folder / "documents/plans/script.md"), "second");
    // A digest says that the caller has read the file, so passing one for a missing file is
    // refused instead of creating it.
    EXPECT_EQ(error_of(write("generated/new.txt", "x", sha)), "文件已不存在，请重新读取目录");

    struct stat info {};
    ASSERT_EQ(::stat((project_.folder / "documents/plans/script.md").c_str(), &info), 0);
    // The mask removes the file type bits; what remains must be read and write for the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Neither the refused writes nor the accepted ones may leave a second file next to the target.
    for (const auto& entry : fs::directory_iterator(project_.folder / "documents/plans"))
        EXPECT_EQ(entry.path().filename(), "script.md");
}

TEST_F(WorkspaceFiles, SecondWriterFailsWhileTheLockIsHeld) {
    ASSERT_TRUE(write("documents/a.txt", "one").ok());
    testing::LockHeldByOtherProcess other(project_.folder / ".vantrel" / "file-write.lock");
    const auto result = write("documents/b.txt", "two");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "项目文件正在被写入，请重试");
    // The error keeps the underlying failure as its cause.
    EXPECT_NE(result.error().cause(), nullptr);
    EXPECT_FALSE(fs::exists(project_.folder / "documents" / "b.txt"));
    // The same write succeeds once the lock is free, which shows that the lock was the only
    // obstacle.
    other.release();
    EXPECT_TRUE(write("documents/b.txt", "two").ok());
}

TEST_F(WorkspaceFiles, RegisteredMediaAndFrameCachesAreNotOverwritten) {
    const fs::path documents = project_.folder / "documents";
    fs::create_directories(documents / "frames" / "f");
    testing::write_text(documents / "clip.txt", "media");
    // The first asset points to a file that doesn't exist, so the check has to get past it to find
    // the match in the second one.
    testing::set_test_project_assets(project_, Json::array({
        Json{{"id", "gone"}, {"kind", "video"}, {"path", "/missing/file.mp4"}},
        Json{{"id", "a"}, {"kind", "video"}, {"path", (documents / "clip.txt").string()}},
        Json{{"id", "g"}, {"kind", "image"}, {"path", "/missing.png"},
             {"graphic", {{"engine", "remotion"}, {"framesPath", (documents / "frames").string()}}}},
    }));
    // Passes the right digest, so the refusal can only come from the file being an asset.
    EXPECT_EQ(error_of(write("documents/clip.txt", "x", sha256_hex("media"))),
              "不能覆盖已导入的素材，请创建新文件再导入");
    // The file lies one folder below framesPath, so the protection covers the whole tree and not
    // just its top level.
    EXPECT_EQ(error_of(write("documents/frames/f/0001.txt", "x")), "不能覆盖动画帧缓存");
    EXPECT_EQ(testing::read_text(documents / "clip.txt"), "media");
    EXPECT_TRUE(write("documents/other.txt", "x").ok());
}

TEST_F(WorkspaceFiles, Listing) {
    // No path and an empty path both list the four roots, in a fixed order that isn't
    // alphabetical.
    const Json roots = MUST(list_project_files(project_.id, std::nullopt));
    EXPECT_EQ(roots.dump(), R"({"path":"","entries":[)"
                            R"({"name":"documents","path":"documents","kind":"directory"},)"
                            R"({"name":"generated","path":"generated","kind":"directory"},)"
                            R"({"name":"media","path":"media","kind":"directory"},)"
                            R"({"name":"exports","path":"exports","kind":"directory"}],"truncated":false})");
    EXPECT_EQ(MUST(list_project_files(project_.id, "")).dump(), roots.dump());

    const fs::path media = project_.folder / "media";
    testing::write_text(media / "b.txt", "bb");
    testing::write_text(media / "B.txt", "B");
    testing::write_text(media / ".hidden", "h");
    fs::create_directories(media / "sub");
    // Of the five entries made here, the hidden file and the link are left out of the listing.
    fs::create_symlink(media / "b.txt", media / "a-link");
    // The doubled slash is accepted and returned as given, while the entries get paths with a
    // single slash.
    const Json listing = MUST(list_project_files(project_.id, "media//"));
    EXPECT_EQ(listing["path"], "media//");
    EXPECT_FALSE(listing["truncated"].get<bool>());
    ASSERT_EQ(listing["entries"].size(), 3u);
    // Names are sorted by byte, so the capital B comes before b. Both files can exist only on a
    // file system that tells case apart; the sizes 1 and 2 show that they aren't mixed up.
    EXPECT_EQ(listing["entries"][0].dump(), R"({"name":"B.txt","path":"media/B.txt","kind":"file","size":1})");
    EXPECT_EQ(listing["entries"][1].dump(), R"({"name":"b.txt","path":"media/b.txt","kind":"file","size":2})");
    EXPECT_EQ(listing["entries"][2]["kind"], "directory");
    EXPECT_EQ(error_of(list_project_files(project_.id, "exports/none")), "目录不存在");
    EXPECT_EQ(error_of(list_project_files(project_.id, "media/b.txt")), "目录不存在");
}

TEST_F(WorkspaceFiles, ListingStopsAtFiveHundred) {
    const fs::path folder = project_.folder / "generated" / "many";
    fs::create_directories(folder);
    // Starting at 1000 gives every name four digits, from f1000 to f1500: 501 files, one above the
    // limit.
    for (int i = 0; i < 501; ++i) testing::write_text(folder / ("f" + std::to_string(1000 + i)), "");
    // Hidden files and links are mixed in to show that they neither appear nor use up places among
    // the 500.
    for (int i = 0; i < 20; ++i) {
        testing::write_text(folder / (".h" + std::to_string(i)), "");
        fs::create_symlink(folder / "f1000", folder / ("l" + std::to_string(i)));
    }
    const Json listing = MUST(list_project_files(project_.id, "generated/many"));
    EXPECT_TRUE(listing["truncated"].get<bool>());
    EXPECT_EQ(listing["entries"].size(), 500u);
    for (const Json& entry : listing["entries"]) EXPECT_EQ(entry["name"].get<std::string>()[0], 'f');

    // Leaves exactly 500 files, which is a full list but not a truncated one. The links now lead
    // nowhere and must still be skipped without an error.
    fs::remove(folder / "f1000");
    const Json exact = MUST(list_project_files(project_.id, "generated/many"));
    EXPECT_FALSE(exact["truncated"].get<bool>());
    EXPECT_EQ(exact["entries"].size(), 500u);
}

// An entry without a name comes first, and the two entries named b keep their order, 1 before 3.
// Bytes are compared as unsigned values: Z is 5a, a is 61, and the accented letter starts with c3
// and so comes last.
TEST(SortEntriesByName, ByteOrderStableNamelessFirst) {
    Json entries = Json::array({Json{{"name", "b"}, {"n", 1}}, Json{{"name", "a"}}, Json{{"n", 2}},
                                Json{{"name", "b"}, {"n", 3}}, Json{{"name", "\xc3\xa9"}}, Json{{"name", "Z"}}});
    sort_entries_by_name(entries);
    EXPECT_EQ(entries.dump(), Json::array({Json{{"n", 2}}, Json{{"name", "Z"}}, Json{{"name", "a"}},
                                           Json{{"name", "b"}, {"n", 1}}, Json{{"name", "b"}, {"n", 3}},
                                           Json{{"name", "\xc3\xa9"}}})
                                  .dump());
}

TEST_F(WorkspaceFiles, WorkspaceRecordMakesTheFolders) {
    const Json record = MUST(get_project_workspace(project_.id));
    const std::string root = project_.folder.string();
    EXPECT_EQ(record["projectId"], project_.id);
    EXPECT_EQ(record["root"], root);
    EXPECT_EQ(record["projectFile"], root + "/project.json");
    EXPECT_EQ(record["directories"].dump(),
              Json({{"documents", root + "/documents"}, {"generated", root + "/generated"},
                    {"media", root + "/media"}, {"exports", root + "/exports"}})
                  .dump());
    EXPECT_EQ(record["agentStateDirectory"], root + "/.vantrel/agent");
    EXPECT_EQ(record["fileWritesImportAssets"], false);
    // The text form shows that the limit is stored as a whole number; 131072.0 would not match.
    EXPECT_EQ(record["maxTextBytes"].dump(), "131072");
    // Fixes the guidance text by its length in bytes, so a change to its wording usually needs a
    // new number here.
    EXPECT_EQ(record["guidance"].get<std::string>().size(), 616u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"projectId", "root", "projectFile", "directories", "agentStateDirectory",
                                              "fileWritesImportAssets", "maxTextBytes", "guidance"}));
    // symlink_status doesn't follow links, so each name must be a real directory.
    for (const char* name : {"documents", "generated", "media", "exports", ".vantrel"})
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(project_.folder / name))) << name;
}

TEST_F(WorkspaceFiles, AWorkspaceFolderThatIsALinkIsRefused) {
    const fs::path elsewhere = home_.root() / "elsewhere";
    fs::create_directories(elsewhere);
    // Must come before the first write, while `generated` doesn't exist yet; otherwise creating
    // the link would fail.
    fs::create_symlink(elsewhere, project_.folder / "generated");
    // The write goes to `documents`, yet the link at `generated` blocks it: all workspace folders
    // must be sound, not just the one in use.
    EXPECT_EQ(error_of(write("documents/a.txt", "x")), "项目目录无效：generated");
}

}  // namespace
}  // namespace vantrel::store
