/*
 * Checks that LockedProject::open finds a project by the id inside its document, holds a lock
 * folder there while the object lives, and fails with the same message as a plain read. It also
 * checks project_transaction, which takes the opened project over by move, applies a change to its
 * document and releases the lock whether it commits or refuses. The tests look for the lock folder
 * on disk to see who holds what.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "store/locked_project.h"
#include "store/project_document.h"
#include "store/project_transaction.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {
namespace fs = std::filesystem;
using namespace vantrel::testing;

// The lock is a folder next to project.json, so a test can act as another holder simply by
// creating it.
fs::path lock_folder_of(const fs::path& folder) { return folder / "project.json.lock"; }

const std::string kOtherProjectId = "11111111-2222-4333-8444-555555555555";
// Folder names in these tests can carry the first eight characters of the id, so a name may point
// to a project that the folder does not hold.
const std::string kIdPrefix = std::string(kProjectId).substr(0, 8);

TEST(LockedProject, HoldsTheFolderThatHoldsTheIdAndPassesOthersBy) {
    TempHome home;
    // Named like the project but holding another one, and busy with its own
    // change: neither waited for nor locked.
    const fs::path foreign = write_project(home, current_project_document(kOtherProjectId), "a-" + kIdPrefix);
    fs::create_directory(lock_folder_of(foreign));
    const fs::path real = write_project(home, current_project_document(), "b-" + kIdPrefix);

    // Waiting on the foreign lock would show up as elapsed time, hence the one second limit on
    // opening.
    const auto started = std::chrono::steady_clock::now();
    {
        // The surrounding block ends the object's life, so the checks after it see the state once
        // the lock is released.
        LockedProject opened = MUST(LockedProject::open(kProjectId));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_EQ(opened.folder(), real);
        EXPECT_EQ(opened.document(), MUST(read_project_document(kProjectId)));
        EXPECT_TRUE(fs::exists(lock_folder_of(real)));
    }
    EXPECT_FALSE(fs::exists(lock_folder_of(real))) << "let go with the object";
    EXPECT_TRUE(fs::exists(lock_folder_of(foreign))) << "another project's lock is left alone";
    // Nothing may have been left inside the foreign lock either.
    EXPECT_TRUE(fs::is_empty(lock_folder_of(foreign)));
}

TEST(LockedProject, FailsAsReadingWouldAndHoldsNothing) {
    Json deleted = current_project_document();
    deleted["deletedAt"] = "2024-02-02T00:00:00.000Z";
    struct Case {
        const char* what;
        Json document;  // null: no project at all
        std::string folder;
    };
    const Case cases[] = {
        {"missing", nullptr, ""},
        {"deleted, found by name", deleted, "x-" + kIdPrefix},
        {"another id in the folder named by this one", current_project_document(kOtherProjectId), kProjectId},
        {"not JSON", "not a document", kProjectId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case keeps a folder from an earlier case from being found.
        TempHome home;
        fs::path folder;
        if (!c.document.is_null()) {
            folder = write_project(home, c.document, c.folder);
            // write_project received the text as a JSON string. Writing the bare words over the
            // file leaves something that does not parse.
            if (c.document.is_string()) write_text(folder / "project.json", c.document.get<std::string>());
        }
        const auto read = read_project_document(kProjectId);
        const auto opened = LockedProject::open(kProjectId);
        ASSERT_FALSE(read.ok());
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().message(), read.error().message());
        // The "missing" case writes no project, so it has no folder to look in.
        if (!folder.empty()) {
            EXPECT_FALSE(fs::exists(lock_folder_of(folder)));
        }
    }
}

TEST(LockedProject, TheTransactionChangesTheDocumentReadUnderTheLock) {
    TempHome home;
    const fs::path folder = write_project(home, current_project_document(), "slug-" + kIdPrefix);
    LockedProject opened = MUST(LockedProject::open(kProjectId));
    // The caller's revision 1 matches the stored one, so the change is written as revision 2. The
    // lock is handed over with the moved object.
    const Json written = MUST(project_transaction(std::move(opened), 1, "重命名项目", {false, MirrorRefresh::none},
                                                  [](Json& document) -> Result<void> {
                                                      document["name"] = "新名字";
                                                      return {};
                                                  }));
    EXPECT_EQ(written["revision"], 2u);
    EXPECT_EQ(read_stored_document(folder), written);
    // `opened` is still in scope here, so it was the transaction that let the lock go, not the end
    // of the test.
    EXPECT_FALSE(fs::exists(lock_folder_of(folder)));

    // A stale revision fails under the same lock and writes nothing.
    const auto stale = project_transaction(MUST(LockedProject::open(kProjectId)), 1, "重命名项目",
                                           {false, MirrorRefresh::none}, [](Json&) -> Result<void> { return {}; });
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().message(), "项目已被其他操作更新，请刷新后重试");
    EXPECT_EQ(read_stored_document(folder), written);
    EXPECT_FALSE(fs::exists(lock_folder_of(folder)));
}

}  // namespace
}  // namespace vantrel::store
