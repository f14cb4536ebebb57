/*
 * Runs project creation, listing, renaming and deletion against a temporary home directory.
 * Creation tests go through create_project or create_project_folder, while the listing and rename
 * tests first put documents on disk with write_project and then call the store. Results are
 * checked twice where it matters: in the returned value and in what project.json holds afterwards.
 * The listing and renaming fixtures derive from the creation fixture, so they share its home
 * member, and googletest builds a new fixture object for each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "store/project_creation.h"
#include "store/project_document.h"
#include "store/project_listing.h"
#include "store/project_lookup.h"
#include "store/project_renaming_deletion.h"
#include "tests/support/json_keys.h"
#include "tests/support/recorded_analytics.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;

// Repeats whole strings rather than single chars, because a Chinese character takes several bytes
// in UTF-8 and std::string(count, char) cannot build such a name.
std::string repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Keeps the order of the listing, so one comparison checks both content and sorting. A document
// without a name becomes "?" instead of dropping out and shifting the result.
std::vector<std::string> names_of(const Json& documents) {
    std::vector<std::string> names;
    for (const Json& document : documents) names.push_back(document.value("name", std::string("?")));
    return names;
}

// Pads n to eight digits, so id_of(3) starts with "00000003". The fixed tail adds 28 characters,
// giving 36 plus the terminator, hence the 37-byte buffer. The first eight characters differ
// between ids, which the tests need because slug folders end in that prefix.
std::string id_of(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "%08d-1d2a-4c5b-8e9f-a0b1c2d3e4f5", n);
    return text;
}

Json named_document(const std::string& id, const std::string& name) {
    Json document = current_project_document(id);
    document["name"] = name;
    return document;
}

// The home exists before SetUp and the test body run, so derived fixtures can already write
// projects in SetUp.
class ProjectCreation : public ::testing::Test {
protected:
    vantrel::testing::TempHome home;
};

TEST_F(ProjectCreation, WritesTheFirstDocumentIntoASlugFolder) {
    // A name of nothing but whitespace is accepted and replaced by the default name; it is not
    // refused as it is when renaming.
    const Json document = MUST(create_project(" \t "));
    const std::string id = document["id"].get<std::string>();
    // The vector comparison fixes the order of the members as well as their presence.
    EXPECT_EQ(member_names(document), (std::vector<std::string>{"id", "name", "revision", "renderRevision", "createdAt",
                                                                "updatedAt", "schemaVersion", "assets", "timeline",
                                                                "media", "segments", "history", "lastAction"}));
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(document["name"], "未命名项目");
    EXPECT_TRUE(json_values_equal(document["revision"], Json(1u)));
    EXPECT_TRUE(json_values_equal(document["renderRevision"], Json(1u)));
    EXPECT_TRUE(json_values_equal(document["schemaVersion"], Json(2u)));
    EXPECT_TRUE(json_values_equal(document["timeline"], default_timeline()));
    EXPECT_TRUE(json_values_equal(document["media"], default_legacy_media()));
    EXPECT_EQ(document["lastAction"], "创建项目");

    // The folder is the romanised default name followed by the first eight characters of the id.
    const fs::path folder = projects_root(home) / ("wei-ming-ming-xiang-mu-" + id.substr(0, 8));
    // Comparing the printed text of both documents shows that the caller got what was stored,
    // member order included.
    EXPECT_EQ(to_pretty_json(read_stored_document(folder)), to_pretty_json(document));
    for (const char* workspace : {"documents", "generated", "media", "exports", ".vantrel"})
        EXPECT_TRUE(fs::is_directory(folder / workspace)) << workspace;
    // The folder name holds just part of the id, so this also covers finding a slug folder from
    // the full id.
    EXPECT_EQ(MUST(find_project_directory(id)), folder);
}

TEST_F(ProjectCreation, ReportsTheCreationToStatistics) {
    // The recorder has to be alive before create_project runs, or the event would not be captured.
    RecordedAnalytics analytics;
    const auto created = create_project("统计");
    ASSERT_TRUE(created.ok());
    const std::vector<Json> events = analytics.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "project_created");
    // The empty params object shows that the project name is not part of the event.
    EXPECT_EQ(events[0]["params"], Json::object());
}

TEST_F(ProjectCreation, CountsTheNameBeforeTrimming) {
    // Three spaces and 118 letters make 121 characters, one over the limit of 120, although the
    // trimmed name would fit.
    const auto too_long = create_project("   " + std::string(118, 'a'));
    ASSERT_FALSE(too_long.ok());
    EXPECT_EQ(too_long.error().message(), "项目名称过长");
    // The refusal comes before any folder is made. is_empty throws for a missing path, so the root
    // itself has to exist here.
    EXPECT_TRUE(fs::is_empty(projects_root(home)));

    // 120 characters of three bytes each are 360 bytes, so acceptance shows that the limit counts
    // characters and not bytes.
    const std::string chinese = repeat("剪", 120);
    const Json document = MUST(create_project(chinese));
    EXPECT_EQ(document["name"], chinese);
    EXPECT_EQ(MUST(read_project_document(document["id"].get<std::string>()))["name"], chinese);
}

TEST_F(ProjectCreation, FolderSuffixGrowsWhileNamesAreTaken) {
    const fs::path storage = home.root() / "storage";
    fs::create_directories(storage);
    const std::string id = "3f2a9c1e-7b4d-4e0a-9c2b-5d6e7f8a9b0c";
    // Each successful call creates its folder and so takes the name away from the next one. The
    // suffix grows from 8 characters of the id to 16 and then to all 36; the fourth call has no
    // longer form left and fails.
    EXPECT_EQ(MUST(create_project_folder(storage, "demo", id)), storage / "demo-3f2a9c1e");
    EXPECT_EQ(MUST(create_project_folder(storage, "demo", id)), storage / "demo-3f2a9c1e-7b4d-4e");
    EXPECT_EQ(MUST(create_project_folder(storage, "demo", id)), storage / ("demo-" + id));
    const auto all_taken = create_project_folder(storage, "demo", id);
    ASSERT_FALSE(all_taken.ok());
    EXPECT_EQ(all_taken.error().message(), "项目目录已存在，请重试");

    // A parent that is a plain file is a file system failure, not a name clash. It must not lead
    // to the "already exists" message, and the underlying error is kept as the cause.
    vantrel::testing::write_text(home.root() / "plain-file", "x");
    const auto not_a_folder = create_project_folder(home.root() / "plain-file", "demo", id);
    ASSERT_FALSE(not_a_folder.ok());
    EXPECT_EQ(not_a_folder.error().message(), "无法创建项目目录");
    ASSERT_NE(not_a_folder.error().cause(), nullptr);
}

class ProjectListing : public ProjectCreation {};

TEST_F(ProjectListing, NewestUpdatedFirstAndUndatedLast) {
    Json first = named_document(id_of(1), "first");
    first["updatedAt"] = "2025-03-02T08:00:00.000Z";
    Json second = named_document(id_of(2), "second");
    second.erase("updatedAt");
    Json third = named_document(id_of(3), "third");
    third["updatedAt"] = "2025-03-02T09:00:00.000Z";
    // The write order is first, second, third, which differs from the expected order, so a listing
    // that merely followed creation could not pass.
    for (const Json* document : {&first, &second, &third}) write_project(home, *document);

    const Json listed = MUST(list_projects());
    EXPECT_EQ(names_of(listed), (std::vector<std::string>{"third", "first", "second"}));
    // Whole documents, history included.
    EXPECT_TRUE(listed[1].contains("history"));
}

TEST_F(ProjectListing, OneEntryPerIdAndUnusableFoldersSkipped) {
    // Two folders hold the same id. The one named by the full id wins over the slug folder, so
    // "bare folder" is the surviving name.
    write_project(home, named_document(id_of(1), "slug copy"), "copy-" + id_of(1).substr(0, 8));
    write_project(home, named_document(id_of(1), "bare folder"));
    // The deleted document sits in the folder named by the id and therefore hides the live copy in
    // the slug folder below; the id is left out altogether.
    Json deleted = named_document(id_of(2), "deleted");
    deleted["deletedAt"] = "2025-01-01T00:00:00.000Z";
    write_project(home, deleted);
    write_project(home, named_document(id_of(2), "hidden by the deleted one"), "x-" + id_of(2).substr(0, 8));
    // The document has id 3 but its folder ends in the prefix of id 4, and this mismatch is enough
    // to skip it.
    write_project(home, named_document(id_of(3), "folder name of another id"), "x-" + id_of(4).substr(0, 8));
    fs::create_directories(projects_root(home) / "empty-folder");
    fs::create_directories(projects_root(home) / ("bad-" + id_of(5).substr(0, 8)));
    vantrel::testing::write_text(projects_root(home) / ("bad-" + id_of(5).substr(0, 8)) / "project.json", "{");
    // The link ends in the right prefix for project 1 but must not produce a second entry.
    fs::create_directory_symlink(projects_root(home) / id_of(1), projects_root(home) / ("link-" + id_of(1).substr(0, 8)));

    EXPECT_EQ(names_of(MUST(list_projects())), (std::vector<std::string>{"bare folder"}));
}

// A project.json that is a link to a device or a FIFO would hang every
// reader: it is refused at once, and the listing skips its folder.
TEST_F(ProjectListing, DocumentsThatAreNoRegularFilesAreSkippedWithoutHanging) {
    write_project(home, named_document(id_of(1), "kept"));
    const fs::path device = projects_root(home) / id_of(2);
    fs::create_directories(device);
    // Reading /dev/zero never reaches an end of file, and opening a FIFO for reading normally
    // blocks until a writer appears. The two cases therefore cover a read that never finishes and
    // an open that never returns.
    fs::create_symlink("/dev/zero", device / "project.json");
    const fs::path fifo = projects_root(home) / id_of(3);
    fs::create_directories(fifo);
    // Asserted because without the FIFO the folder would just be empty, and the test would pass
    // without covering this case.
    ASSERT_EQ(::mkfifo((fifo / "project.json").c_str(), 0600), 0);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(names_of(MUST(list_projects())), (std::vector<std::string>{"kept"}));
    for (const std::string& id : {id_of(2), id_of(3)}) EXPECT_FALSE(read_project_document(id).ok()) << id;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(ProjectListing, MissingRootSkippedAndFileRootFails) {
    const fs::path data = home.data_dir();
    fs::create_directories(data);
    write_project(home, named_document(id_of(1), "kept"));
    // Adds a root that does not exist. It is passed over, and the project under the default root
    // is still listed.
    vantrel::testing::write_text(data / "project-storage.json",
                                 to_pretty_json(Json{{"directory", nullptr},
                                                     {"roots", Json::array({(home.root() / "gone").string()})}}));
    EXPECT_EQ(names_of(MUST(list_projects())), (std::vector<std::string>{"kept"}));

    vantrel::testing::write_text(home.root() / "a-file", "x");
    // The extra root now exists but is a regular file. This fails the whole listing with ENOTDIR,
    // even though the default root still holds a usable project.
    vantrel::testing::write_text(data / "project-storage.json",
                                 to_pretty_json(Json{{"directory", nullptr},
                                                     {"roots", Json::array({(home.root() / "a-file").string()})}}));
    const auto listed = list_projects();
    ASSERT_FALSE(listed.ok());
    EXPECT_EQ(listed.error().message(), Error::from_errno(ENOTDIR).message());
}

// Starts each test with one stored project at revision 1. stored() reads the file again on each
// call, so it shows what is on disk after an operation and not a remembered copy.
class ProjectRenamingDeletion : public ProjectCreation {
protected:
    void SetUp() override { folder = write_project(home, current_project_document()); }
    Json stored() const { return read_stored_document(folder); }
    fs::path folder;
};

TEST_F(ProjectRenamingDeletion, RenameTrimsAndKeepsTheRenderRevision) {
    // The rename takes revision 1 to 2 but leaves renderRevision at 1, since a name does not
    // affect the rendered picture. The name stays the second member, and no history entry is
    // added.
    const Json renamed = MUST(rename_project(kProjectId, 1, Json{{"name", "  新名字 \n"}}));
    EXPECT_EQ(renamed["name"], "新名字");
    EXPECT_EQ(member_names(renamed)[1], "name");
    EXPECT_TRUE(json_values_equal(renamed["revision"], Json(2u)));
    EXPECT_TRUE(json_values_equal(renamed["renderRevision"], Json(1u)));
    EXPECT_EQ(renamed["lastAction"], "重命名项目");
    EXPECT_TRUE(renamed["history"].empty());
    EXPECT_EQ(to_pretty_json(stored()), to_pretty_json(renamed));
}

TEST_F(ProjectRenamingDeletion, RenameRefusals) {
    // U+3000 is the ideographic space and counts as blank, and 121 letters exceed the limit by
    // one. A name of the wrong type is reported like a missing one. The last case has both a stale
    // revision and no name, which shows that the revision is checked first.
    const struct {
        std::uint64_t revision;
        Json arguments;
        std::string message;
    } cases[] = {
        {1, Json{{"name", ""}}, "项目名称无效"},
        {1, Json{{"name", " \u3000 "}}, "项目名称无效"},
        {1, Json{{"name", std::string(121, 'n')}}, "项目名称无效"},
        {1, Json::object(), "缺少字段 name"},
        {1, Json{{"name", 5u}}, "缺少字段 name"},
        {7, Json::object(), "项目已被其他操作更新，请刷新后重试"},
    };
    for (const auto& c : cases) {
        const auto result = rename_project(kProjectId, c.revision, c.arguments);
        ASSERT_FALSE(result.ok()) << c.arguments.dump();
        EXPECT_EQ(result.error().message(), c.message) << c.arguments.dump();
    }
    // After all the refusals the stored document is unchanged and no lock file remains to block a
    // later operation.
    EXPECT_TRUE(json_values_equal(stored(), current_project_document()));
    EXPECT_FALSE(fs::exists(folder / "project.json.lock"));
}

TEST_F(ProjectRenamingDeletion, DeletionIsSoftAndFinal) {
    const Json deleted = MUST(delete_project(kProjectId, 1));
    EXPECT_EQ(member_names(deleted).back(), "deletedAt");
    EXPECT_TRUE(deleted["deletedAt"].is_string());
    EXPECT_TRUE(json_values_equal(deleted["revision"], Json(2u)));
    EXPECT_EQ(deleted["lastAction"], "删除项目");

    // Passes the revision that the first deletion produced, so the refusal is due to the deletion
    // and not to a stale revision.
    const auto again = delete_project(kProjectId, 2);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message(), "项目已删除");
    // Deletion marks the document and keeps the file; the listing is what leaves the project out.
    EXPECT_TRUE(fs::exists(folder / "project.json"));
    EXPECT_TRUE(MUST(list_projects()).empty());
}

}  // namespace
}  // namespace vantrel::store
