/*
 * Checks how the instruction block is kept up to date in a project's AGENTS.md and CLAUDE.md. The
 * block sits between a start and an end marker, and text outside the markers belongs to the user.
 * Most tests put some content in AGENTS.md, call sync_project_instructions and compare the file as
 * a whole. AGENTS.md is handled before CLAUDE.md, which decides what is left behind when one of
 * them is refused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/hash.h"
#include "store/project_instructions.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {
namespace fs = std::filesystem;

const std::string start_marker = "<!-- vantrel:project-instructions:start -->";
const std::string end_marker = "<!-- vantrel:project-instructions:end -->";

// Builds the expected block at run time because the text contains the project id. There is no
// newline after the end marker; tests add one where the sync is expected to write it.
std::string agents_block(const std::string& id) {
    return start_marker + "\n" + MUST(format_project_instructions(id)) + "\n" + end_marker;
}
// Holds no id, as it just refers to AGENTS.md. It is built from the two markers during static
// initialization, so it has to stay below them.
const std::string claude_block = start_marker + "\n@AGENTS.md\n\n" + end_marker;

// Replacing a file through a rename gives it another inode, while writing in place changes the
// modification time. Comparing both detects either kind of write.
struct FileStamp {
    ino_t inode;
    struct timespec modified;
};
FileStamp stamp(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_mtim};
}

class ProjectInstructions : public ::testing::Test {
protected:
    // write_test_project is given no home, so it is called here, after home_ has been constructed,
    // and not in an initializer.
    void SetUp() override { project_ = testing::write_test_project(Json::array()); }
    fs::path agents() const { return project_.folder / "AGENTS.md"; }
    fs::path claude() const { return project_.folder / "CLAUDE.md"; }

    testing::TempHome home_;
    testing::TestProject project_;
};

TEST(ProjectInstructionText, NamesTheProjectAndItsToolServer) {
    const std::string id = "3f2a9c1e-7b4d-4e0a-9c2b-5d6e7f8a9b0c";
    const std::string text = MUST(format_project_instructions(id));
    // The server name ends in the first eight characters of the id.
    const std::string head = "Current project ID: " + id + ". Use the injected vantrel_project_3f2a9c1e";
    ASSERT_TRUE(text.starts_with(head));
    // What follows the head does not depend on the id, so one size and one hash cover it. Any
    // change to the wording has to update both numbers.
    const std::string fixed = text.substr(head.size());
    EXPECT_EQ(fixed.size(), 5458u);
    EXPECT_EQ(sha256_hex(fixed), "3e4ef8b529a3443cdb1880bf2f4835340ff706fc4c92e6235f5f64398176e61d");
    EXPECT_TRUE(fixed.starts_with(" MCP server.\n\n# Vantrel project assistant\n\n"));
    EXPECT_TRUE(fixed.ends_with("insert generated media only when requested.\n"));
    EXPECT_EQ(format_project_instructions("not-an-id").error().message(), "无效的项目或任务 ID");
}

TEST_F(ProjectInstructions, FreshProjectGetsBothFilesAndASecondSyncWritesNothing) {
    const std::string fingerprint = MUST(sync_project_instructions(project_.id));
    const std::string agents_text = agents_block(project_.id) + "\n";
    const std::string claude_text = claude_block + "\n";
    EXPECT_EQ(testing::read_text(agents()), agents_text);
    EXPECT_EQ(testing::read_text(claude()), claude_text);
    // The fingerprint covers both files, joined by one extra newline, and not just the generated
    // blocks. User text in either file therefore changes it.
    EXPECT_EQ(fingerprint, sha256_hex(agents_text + "\n" + claude_text));
    EXPECT_TRUE(fs::is_regular_file(project_.folder / ".vantrel" / "instructions.lock"));

    const FileStamp agents_before = stamp(agents());
    const FileStamp claude_before = stamp(claude());
    EXPECT_EQ(MUST(sync_project_instructions(project_.id)), fingerprint);
    for (const auto& [before, path] : {std::pair{agents_before, agents()}, std::pair{claude_before, claude()}}) {
        const FileStamp after = stamp(path);
        EXPECT_EQ(after.inode, before.inode) << path;
        EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec) << path;
    }
    // No temporary file may stay behind in the project folder after a sync.
    for (const auto& entry : fs::directory_iterator(project_.folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".vantrel-instructions-")) << entry.path();
}

TEST_F(ProjectInstructions, UserTextAroundTheBlockIsKept) {
    const std::string block = agents_block(project_.id);
    // Text without a block gets one appended after a blank line, whether or not it ended in a
    // newline. An existing block is replaced where it stands, and the text after it is kept
    // exactly, so no final newline is added there. Markers with nothing between them count as a
    // complete block.
    struct Case {
        std::string before;
        std::string after;
    } cases[] = {
        {"# My notes", "# My notes\n\n" + block + "\n"},
        {"# My notes\n", "# My notes\n\n" + block + "\n"},
        {"top\n" + start_marker + "\nold text\n" + end_marker + "\n\nbottom no newline",
         "top\n" + block + "\n\nbottom no newline"},
        {start_marker + end_marker, block},
    };
    for (const auto& c : cases) {
        testing::write_text(agents(), c.before);
        ASSERT_TRUE(sync_project_instructions(project_.id).ok()) << c.before;
        EXPECT_EQ(testing::read_text(agents()), c.after) << c.before;
    }
}

TEST_F(ProjectInstructions, BrokenMarkersFailAndChangeNothing) {
    const std::string incomplete = "项目指令文件的 Vantrel 标记不完整";
    const std::string invalid = "项目指令文件的 Vantrel 标记无效";
    const std::string block = start_marker + "\nx\n" + end_marker;
    // A lone marker is incomplete; repeated or reversed markers are invalid. The 131000 letters
    // are still below 128 KiB, which is 131072 bytes, but adding a block of more than 5458 bytes
    // exceeds it, so the limit applies to the result. The byte 0xff never occurs in UTF-8.
    struct Case {
        std::string content;
        std::string message;
    } cases[] = {
        {"a\n" + start_marker + "\nb", incomplete},
        {"a\n" + end_marker + "\n", incomplete},
        {block + "\n" + block + "\n", invalid},
        {end_marker + "\n" + start_marker + "\n", invalid},
        {block + "\n" + end_marker, invalid},
        {std::string(131000, 'a'), "项目指令文件最大为 128 KiB：AGENTS.md"},
        {"bad \xff utf-8", "只支持 UTF-8 文本文件"},
    };
    for (const auto& c : cases) {
        testing::write_text(agents(), c.content);
        const auto result = sync_project_instructions(project_.id);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(testing::read_text(agents()), c.content);
        // The failure on AGENTS.md ends the sync before CLAUDE.md is created.
        EXPECT_FALSE(fs::exists(claude()));
    }
}

TEST_F(ProjectInstructions, ALinkInPlaceOfAFileIsRefusedAndLeftAlone) {
    const fs::path target = home_.root() / "elsewhere.md";
    testing::write_text(target, "outside");
    fs::create_symlink(target, agents());
    const auto result = sync_project_instructions(project_.id);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "项目指令文件无效：AGENTS.md");
    EXPECT_TRUE(fs::is_symlink(agents()));
    EXPECT_EQ(testing::read_text(target), "outside");

    // Removes the link itself and not its target. A directory then takes the place of CLAUDE.md,
    // so the failure moves to the second file.
    fs::remove(agents());
    fs::create_directories(claude());
    EXPECT_EQ(sync_project_instructions(project_.id).error().message(), "项目指令文件无效：CLAUDE.md");
    // The first file was brought up to date before the second failed.
    EXPECT_EQ(testing::read_text(agents()), agents_block(project_.id) + "\n");
}

TEST_F(ProjectInstructions, ARewrittenFileKeepsItsPermissions) {
    testing::write_text(agents(), "mine\n");
    // Group read without any access for others is an unusual mode, so a rewrite that created the
    // file with default permissions would show up.
    fs::permissions(agents(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(sync_project_instructions(project_.id).ok());
    EXPECT_EQ(fs::status(agents()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProjectInstructions, AnInvalidIdTouchesNothing) {
    const auto before = fs::recursive_directory_iterator(home_.root());
    // The directory walk is lazy and single-pass, so its entries are copied before the sync call.
    // The later comparison covers paths and not file contents.
    std::vector<fs::path> entries_before(fs::begin(before), fs::end(before));
    EXPECT_EQ(sync_project_instructions("not-an-id").error().message(), "无效的项目或任务 ID");
    const auto after = fs::recursive_directory_iterator(home_.root());
    EXPECT_EQ(std::vector<fs::path>(fs::begin(after), fs::end(after)), entries_before);
}

}  // namespace
}  // namespace vantrel::store
