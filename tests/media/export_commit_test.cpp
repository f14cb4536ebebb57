/*
 * Checks the last step of an export, in which commit_export_file puts the finished temporary file
 * in place of the target. Without an expected target the name must still be free; with one, the
 * file found there must be the same as when it was recorded. The fixture writes the temporary file
 * before each test, remember_target creates and records the old target, and the cases then disturb
 * it before the commit. After a refusal the finished film must still be in the temporary file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "media/export_commit.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

class CommitExport : public ::testing::Test {
public:
    // Declared before the two paths, which are built from it: members are initialised in the order
    // of declaration.
    testing::TempDir dir;
    fs::path temporary = dir.path() / ".vantrel-job.mp4";
    fs::path target = dir.path() / "film.mp4";

    void SetUp() override { write_text(temporary, "new film"); }

    // Writes the old film and records its state without following links, so a link put there later
    // can be told from the file.
    ExpectedTarget remember_target() {
        write_text(target, "old film");
        return expected_target_of(MUST(stat_without_following(target)));
    }

    void set_mtime(const timespec& when) {
        // utimensat takes access time and modification time, in that order; both get the same
        // value.
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
};

TEST_F(CommitExport, NewTargetTakesTheFinishedFile) {
    MUST(commit_export_file(temporary, target, std::nullopt));
    EXPECT_EQ(read_text(target), "new film");
}

TEST_F(CommitExport, TargetThatAppearedMeanwhileIsKept) {
    write_text(target, "someone else's");
    const auto result = commit_export_file(temporary, target, std::nullopt);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "无法保存导出；目标可能已存在");
    EXPECT_EQ(read_text(target), "someone else's");
    EXPECT_EQ(read_text(temporary), "new film");
}

TEST_F(CommitExport, ConfirmedTargetIsReplacedOnlyWhileUnchanged) {
    struct Case {
        const char* name;
        std::function<void(CommitExport&, const ExpectedTarget&)> meanwhile;
        const char* message;  // nullptr: replaced
    } cases[] = {
        {"untouched", [](CommitExport&, const ExpectedTarget&) {}, nullptr},
        {"touched a nanosecond later",
         [](CommitExport& t, const ExpectedTarget& e) {
             // The remainder keeps the nanoseconds below one second: 999999999 becomes 0, which
             // still differs from the recorded value.
             t.set_mtime(timespec{e.mtime_seconds, (e.mtime_nanoseconds + 1) % 1000000000});
         },
         "导出期间目标文件发生变化，请重新保存"},
        {"rewritten with the old time stamp",
         [](CommitExport& t, const ExpectedTarget& e) {
             // The longer text changes the size, and the old time stamp is then put back, so
             // comparing times alone would miss this.
             write_text(t.target, "old film, longer");
             t.set_mtime(timespec{e.mtime_seconds, e.mtime_nanoseconds});
         },
         "导出期间目标文件发生变化，请重新保存"},
        {"replaced by another file",
         [](CommitExport& t, const ExpectedTarget& e) {
             // Same text and same time stamp, so neither size nor modification time betrays that
             // this is another file.
             write_text(t.dir.path() / "other.mp4", "old film");
             fs::rename(t.dir.path() / "other.mp4", t.target);
             t.set_mtime(timespec{e.mtime_seconds, e.mtime_nanoseconds});
         },
         "导出期间目标文件发生变化，请重新保存"},
        {"replaced by a link",
         [](CommitExport& t, const ExpectedTarget&) {
             fs::remove(t.target);
             fs::create_symlink(t.temporary, t.target);
         },
         "导出期间目标文件发生变化，请重新保存"},
        {"moved away",
         [](CommitExport& t, const ExpectedTarget&) { fs::rename(t.target, t.dir.path() / "moved.mp4"); },
         "导出期间目标文件被移动，请重新保存"},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // Clears what the case before left behind. After the link case this matters most: writing
        // the old film through the link would land in the temporary file.
        fs::remove(target);
        write_text(temporary, "new film");
        const ExpectedTarget expected = remember_target();
        test_case.meanwhile(*this, expected);
        const auto result = commit_export_file(temporary, target, expected);
        if (!test_case.message) {
            MUST(std::move(result));
            EXPECT_EQ(read_text(target), "new film");
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message(), test_case.message);
            EXPECT_EQ(read_text(temporary), "new film");
        }
    }
}

}  // namespace
}  // namespace vantrel::media
