/*
 * JSON documents are written to and read from a fresh temporary folder, and the folder is then
 * listed to show that a write leaves neither a temporary file nor a partial result. The reading
 * tests pass in missing paths, folders, FIFOs, devices and oversized files, which must come back
 * as errors and not block or exhaust memory. Prefix reads are compared with the same cut made in
 * memory.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/stat.h>

#include "base/files.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel {
namespace {
namespace fs = std::filesystem;
using testing::TempDir;

// Sorted because directory_iterator gives entries in no fixed order, while the tests compare whole
// lists.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The mask drops the file type bits, leaving the nine permission bits.
mode_t permission_bits(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(AtomicWrite, WritesPrettyFileByteForByteAndReadsItBack) {
    TempDir dir;
    const fs::path target = dir.path() / "record.json";
    Json value = Json::object();
    value["a"] = 1u;
    value["b"] = Json::array();
    value["c"] = Json::object();
    // Must be written as 1.0: a bare 1 would read back as an integer and fail the float check
    // below.
    value["d"] = 1.0;
    ASSERT_TRUE(write_json_atomically(target, value).ok());
    EXPECT_EQ(testing::read_text(target), "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": {},\n  \"d\": 1.0\n}");
    const Json back = MUST(read_json_file(target));
    EXPECT_TRUE(json_values_equal(back, value));
    EXPECT_TRUE(back["d"].is_number_float());
    EXPECT_TRUE(back["a"].is_number_unsigned());
    // The target is alone in the folder, so the temporary file written beside it has gone.
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"record.json"});
}

TEST(AtomicWrite, ReplacesExistingFileWithMode0600) {
    TempDir dir;
    const fs::path target = dir.path() / "settings.json";
    testing::write_text(target, "old");
    ::chmod(target.c_str(), 0644);
    ASSERT_TRUE(write_json_atomically(target, Json{{"k", "v"}}).ok());
    // The old file had 0644, so its mode is not carried over to the one that replaces it.
    EXPECT_EQ(permission_bits(target), 0600u);
    EXPECT_EQ(testing::read_text(target), "{\n  \"k\": \"v\"\n}");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(AtomicWrite, FailureLeavesNothingBehind) {
    TempDir dir;
    // A missing parent folder is an error and is not created on the way.
    EXPECT_FALSE(write_json_atomically(dir.path() / "missing" / "x.json", Json::object()).ok());
    EXPECT_TRUE(folder_entries(dir.path()).empty());
    // A target that is a directory: the rename fails, the temporary file goes.
    fs::create_directory(dir.path() / "taken.json");
    EXPECT_FALSE(write_json_atomically(dir.path() / "taken.json", Json::object()).ok());
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"taken.json"});
}

// Just the last extension is exchanged: a.b.json becomes a.b.u.tmp. A name without one, such as
// jobs, gets the suffix appended. The folder stays the same, which keeps a later rename within one
// file system.
TEST(AtomicWrite, SiblingTempPathReplacesExtension) {
    EXPECT_EQ(sibling_temp_path("/p/project.json", "u.tmp"), fs::path("/p/project.u.tmp"));
    EXPECT_EQ(sibling_temp_path("/d/jobs", "u.tmp"), fs::path("/d/jobs.u.tmp"));
    EXPECT_EQ(sibling_temp_path("/d/a.b.json", "u.tmp"), fs::path("/d/a.b.u.tmp"));
}

TEST(ReadJsonFile, PassesErrorsOn) {
    TempDir dir;
    EXPECT_FALSE(read_json_file(dir.path() / "none.json").ok());
    EXPECT_FALSE(read_json_file(dir.path()).ok());
    // A byte order mark is refused, not skipped, even though {} follows it.
    testing::write_text(dir.path() / "bom.json", "\xEF\xBB\xBF{}");
    EXPECT_FALSE(read_json_file(dir.path() / "bom.json").ok());
}

// A document that is no regular file would hang every reader: a FIFO blocks
// the open, a device never ends.
TEST(ReadJsonFile, ReadsOnlyRegularFilesOfBoundedSize) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path device = dir.path() / "zero.json";
    // The link is followed before the check, so what counts is the device behind it; the message
    // still names the link.
    fs::create_symlink("/dev/zero", device);
    const fs::path huge = dir.path() / "huge.json";
    testing::write_text(huge, "{}");
    // One byte above 512 MiB, the smallest size that must be refused.
    fs::resize_file(huge, (512ull << 20) + 1);  // sparse: nothing is written
    const fs::path at_limit = dir.path() / "link.json";
    testing::write_text(dir.path() / "real.json", "{\"a\": 1}");
    fs::create_symlink(dir.path() / "real.json", at_limit);

    // The full messages are compared, so each path has to fail for its own reason; the folder
    // keeps the system's EISDIR text instead of the message for other irregular files.
    const struct {
        fs::path path;
        std::string message;
    } refused[] = {
        {fifo, "不是普通文件：" + fifo.string()},
        {device, "不是普通文件：" + device.string()},
        {huge, "文件过大（超过 512 MiB）：" + huge.string()},
        {dir.path(), Error::from_errno(EISDIR).message()},
    };
    for (const auto& c : refused) {
        const auto start = std::chrono::steady_clock::now();
        const auto read = read_json_file(c.path);
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.error().message(), c.message);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
    }
    // A link to a regular file is read as the file.
    EXPECT_EQ(MUST(read_json_file(at_limit))["a"], 1u);
}

TEST(ReadFilePrefix, StopsAtTheLimitAcrossReads) {
    TempDir dir;
    // Longer than one read of the loop, so the limit falls inside a later read.
    std::string bytes(70000, 'a');
    bytes += "tail";
    testing::write_text(dir.path() / "f", bytes);
    // The limits are nothing, a few bytes, one past 64 KiB, the exact size 70004 and one more.
    // substr clamps at the end, so the last two both expect the whole file.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{3}, std::size_t{65537}, bytes.size(), bytes.size() + 1})
        EXPECT_EQ(MUST(read_file_prefix(dir.path() / "f", limit)), bytes.substr(0, limit)) << limit;
    EXPECT_EQ(MUST(read_file_bytes(dir.path() / "f")), bytes);
    EXPECT_EQ(read_file_prefix(dir.path() / "none", 1).error().message(), Error::from_errno(ENOENT).message());
}

}  // namespace
}  // namespace vantrel
