/*
 * Checks that read_project_asset and read_project_assets, which may answer from memory, still
 * agree with the document on disk. The tests rewrite, delete and restore a stored project between
 * reads and expect each read to reflect the latest write, errors included. They also cover
 * documents in the older single-media form and several threads reading at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "store/project_assets.h"
#include "store/project_document.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::store {
namespace {

using testing::TempHome;

Json asset(const char* id, const char* path) { return Json{{"id", id}, {"kind", "video"}, {"path", path}}; }

TEST(ProjectAssets, FollowEveryWriteOfTheDocument) {
    TempHome home;
    const auto project = testing::write_test_project(Json::array({asset("a1", "/m/one.mp4")}));
    EXPECT_EQ(MUST(read_project_asset(project.id, "a1"))["path"], "/m/one.mp4");
    EXPECT_EQ(MUST(read_project_asset(project.id, "a1"))["path"], "/m/one.mp4") << "a second look, from memory";

    // Same length, written at once: only the file's identity tells them apart.
    testing::set_test_project_assets(project, Json::array({asset("a1", "/m/two.mp4")}));
    EXPECT_EQ(MUST(read_project_asset(project.id, "a1"))["path"], "/m/two.mp4");

    // a1 was served twice before, so finding it now would mean that an outdated copy was used.
    testing::set_test_project_assets(project, Json::array({asset("a2", "/m/two.mp4")}));
    EXPECT_EQ(read_project_asset(project.id, "a1").error().message(), "素材不存在");
    EXPECT_EQ(MUST(read_project_assets(project.id))->dump(), Json({{"assets", {asset("a2", "/m/two.mp4")}}}).dump());
}

TEST(ProjectAssets, FailAsReadingTheDocumentDoes) {
    TempHome home;
    const auto project = testing::write_test_project(Json::array({asset("a1", "/m/one.mp4")}));
    // This first read succeeds on purpose: the failure below then shows that assets already loaded
    // are not handed out once the project is marked deleted.
    ASSERT_TRUE(read_project_assets(project.id).ok());
    Json document = testing::read_stored_document(project.folder);
    document["deletedAt"] = "2024-02-02T00:00:00.000Z";
    testing::write_test_project_document(project, document);
    EXPECT_EQ(read_project_assets(project.id).error().message(), "项目已删除");
    EXPECT_EQ(read_project_assets(project.id).error().message(), read_project_document(project.id).error().message());

    document.erase("deletedAt");
    testing::write_test_project_document(project, document);
    EXPECT_TRUE(read_project_assets(project.id).ok()) << "a failure is not remembered";

    // A malformed id has to give the same error on both ways of reading.
    EXPECT_EQ(read_project_assets("not-an-id").error().message(), read_project_document("not-an-id").error().message());
}

TEST(ProjectAssets, FirstSchemaDocumentsHaveTheirOneAsset) {
    TempHome home;
    const auto project = testing::write_test_project(Json::array());
    Json document = testing::read_stored_document(project.folder);
    // Without assets and timeline, and with a media object instead, the document has the first
    // schema's form. Its one file is then offered as an asset with the id "source".
    document.erase("assets");
    document.erase("timeline");
    document["media"] = Json{{"path", "/m/old.mp4"}, {"name", "old.mp4"}, {"duration", 2.0}};
    testing::write_test_project_document(project, document);
    EXPECT_EQ(MUST(read_project_asset(project.id, "source"))["path"], "/m/old.mp4");
}

TEST(ProjectAssets, ReadersAtOnceAllGetThem) {
    TempHome home;
    const auto project = testing::write_test_project(Json::array({asset("a1", "/m/one.mp4")}));
    // The vector has its full size before the threads start, so each thread writes to its own
    // string and no reference is invalidated.
    std::vector<std::string> paths(8);
    {
        // Destroying a jthread joins it, so leaving this block waits for all eight readers;
        // without that the paths would be compared while still being written. Nothing has read the
        // assets before, so the threads compete for the first load.
        std::vector<std::jthread> readers;
        for (std::string& path : paths)
            readers.emplace_back([&] { path = MUST(read_project_asset(project.id, "a1"))["path"].get<std::string>(); });
    }
    for (const std::string& path : paths) EXPECT_EQ(path, "/m/one.mp4");
}

}  // namespace
}  // namespace vantrel::store
