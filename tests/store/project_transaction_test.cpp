/*
 * Runs project_transaction against real project folders, with other processes and threads
 * competing for them. A call gives the project id, the revision the caller last saw, a reason,
 * options and a callback that edits the document. On success the revision rises by one and the
 * stored document is returned, so successive calls in a test pass 1, 2, 3 and so on; on failure
 * project.json stays as it was. Writers exclude each other through project.json.lock beside the
 * document, and some tests create that entry by hand to play another writer. The later tests cover
 * what a commit derives or saves besides the edit: history, render revision, pruned tracks, older
 * fields and the first-schema backup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <limits>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/files.h"
#include "base/unicode.h"
#include "store/document_refresh.h"
#include "store/first_schema_backup.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/project_transaction.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::store {
namespace {
namespace fs = std::filesystem;
using namespace vantrel::testing;
using vantrel::testing::TempHome;

// A change made with these options adds no history entry, while the default {} used by most calls
// here does.
constexpr TransactionOptions kRenameLike{false, MirrorRefresh::none};

// Adds exactly 1.0 each time, so the position of the first clip, which starts at 0.0 in the shared
// test document, tells how many moves were committed. The document must have at least one clip.
Result<void> move_first_clip(Json& document) {
    document["timeline"]["clips"][0]["at"] = document["timeline"]["clips"][0]["at"].get<double>() + 1.0;
    return {};
}

// A callback that alters nothing still leads to a commit: the revision goes up and the file is
// written.
Result<void> change_nothing(Json&) { return {}; }

fs::path lock_path(const fs::path& folder) { return folder / "project.json.lock"; }

// Looks only at the folder itself, not below it. A .tmp file found here means that a write was
// left half done.
bool folder_holds_temporary_files(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

TEST(ProjectTransaction, TwoProcessesWithTheSameRevisionOneWins) {
    TempHome home;
    const fs::path folder = write_project(home, current_project_document());
    // The pipe is a starting gate and no byte is sent through it. Each child blocks in read until
    // every copy of the write end is closed, so a child closes its own copy first and the parent
    // closes the last one. Then read returns 0 in both children at about the same time.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            char byte;
            while (::read(start[0], &byte, 1) < 0) {
            }
            // The pause widens the window in which the other process must wait for the lock.
            const auto outcome = project_transaction(kProjectId, 1, "移动片段", {}, [](Json& document) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                return move_first_clip(document);
            });
            // _exit skips the destructors and exit handlers inherited from the parent, which must
            // not run twice. Code 0 means committed, 3 means refused for a stale revision and 4
            // any other error.
            if (outcome.ok()) ::_exit(0);
            ::_exit(outcome.error().message() == "项目已被其他操作更新，请刷新后重试" ? 3 : 4);
        }
    }
    ::close(start[0]);
    ::close(start[1]);

    // While they race, every read sees a whole document.
    int statuses[2] = {-1, -1};
    int finished = 0;
    // WNOHANG keeps this loop from blocking, so the document is read again and again while the
    // children write. A status of -1 marks a child not yet reaped; one killed by a signal becomes
    // 99, which matches neither expected code.
    while (finished < 2) {
        EXPECT_TRUE(read_json_file(folder / "project.json").ok());
        for (int i = 0; i < 2; ++i) {
            if (statuses[i] != -1) continue;
            int status = 0;
            if (::waitpid(children[i], &status, WNOHANG) == children[i]) {
                statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
                ++finished;
            }
        }
    }
    // Either child may win, so the codes are sorted before they are compared.
    std::sort(std::begin(statuses), std::end(statuses));
    EXPECT_EQ(statuses[0], 0);
    EXPECT_EQ(statuses[1], 3);
    const Json stored = read_stored_document(folder);
    EXPECT_EQ(stored["revision"], 2u);
    // A single move: the loser's edit was not applied on top of the winner's.
    EXPECT_EQ(stored["timeline"]["clips"][0]["at"], 1.0);
    EXPECT_FALSE(fs::exists(lock_path(folder)));
}

TEST(ProjectTransaction, LeftoverLockRefusesUntilRemoved) {
    TempHome home;
    const fs::path folder = write_project(home, current_project_document());
    // An empty directory names no writer, so nothing tells the transaction that its owner is dead,
    // and it has to wait until it gives up.
    fs::create_directory(lock_path(folder));
    const auto started = std::chrono::steady_clock::now();
    const auto refused = project_transaction(kProjectId, 1, "移动片段", {}, move_first_clip);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "项目正在被其他操作使用，请稍后重试");
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_TRUE(fs::exists(lock_path(folder))) << "someone else's lock is left alone";
    EXPECT_EQ(read_stored_document(folder)["revision"], 1u);

    fs::remove(lock_path(folder));
    EXPECT_EQ(MUST(project_transaction(kProjectId, 1, "移动片段", {}, move_first_clip))["revision"], 2u);
}

// A writer killed mid-commit leaves its lock behind; the lock names it, so
// the next writer takes the lock over. A writer that still runs keeps it.
TEST(ProjectTransaction, ALockOfAWriterThatDiedIsTakenOverAndALiveWritersIsNot) {
    TempHome home;
    const fs::path folder = write_project(home, current_project_document());
    for (const bool dies : {true, false}) {
        // Read anew in each round because the first one commits: the value is 1 for the writer
        // that dies and 2 for the one that lives.
        const std::uint64_t revision = read_stored_document(folder)["revision"].get<std::uint64_t>();
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            (void)project_transaction(kProjectId, revision, "移动片段", {}, [&](Json&) -> Result<void> {
                (void)::write(ready[1], "x", 1);
                if (dies) ::_exit(0);  // no release, as after kill -9
                // Far longer than a transaction waits for the lock, so this writer is still alive
                // when the parent is refused; the parent then kills it.
                std::this_thread::sleep_for(std::chrono::seconds(30));
                ::_exit(0);
            });
            ::_exit(1);
        }
        ::close(ready[1]);
        char byte;
        // The byte is sent from inside the callback, so once it arrives the writer holds the lock.
        // The parent has closed its own write end, so a writer that exits early makes read return
        // 0 and the test fails instead of hanging.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer never reached its change";
        ::close(ready[0]);
        int status = 0;
        // Until it is reaped, a dead child remains as a zombie and its process id still exists.
        // Reaping it here makes sure that the process is really gone before the lock is tried.
        if (dies) {
            ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        }
        ASSERT_TRUE(fs::exists(lock_path(folder)));

        const auto started = std::chrono::steady_clock::now();
        const auto outcome = project_transaction(kProjectId, revision, "移动片段", {}, move_first_clip);
        const auto waited = std::chrono::steady_clock::now() - started;
        if (dies) {
            ASSERT_TRUE(outcome.ok()) << outcome.error().message();
            EXPECT_EQ((*outcome)["revision"], revision + 1);
            EXPECT_LT(waited, std::chrono::milliseconds(1000)) << "taken over, not waited out";
            EXPECT_FALSE(fs::exists(lock_path(folder)));
        } else {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error().message(), "项目正在被其他操作使用，请稍后重试");
            EXPECT_TRUE(fs::exists(lock_path(folder)));
            ::kill(writer, SIGKILL);
            ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        }
    }
    // Only the lock itself was in the way: no renamed leftovers stay.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("lock."), std::string::npos) << entry.path();
}

TEST(ProjectTransaction, FailuresWriteNothingAndReleaseTheLock) {
    TempHome home;
    Json document = current_project_document();
    // Stored as 3.0, the revision is not an integer, so even a caller that passes 3 is told that
    // the document has changed.
    document["revision"] = 3.0;
    const fs::path folder = write_project(home, document);
    const std::string before = vantrel::testing::read_text(folder / "project.json");

    const auto stale = project_transaction(kProjectId, 3, "移动片段", {}, move_first_clip);
    EXPECT_EQ(stale.error().message(), "项目已被其他操作更新，请刷新后重试");

    document["revision"] = 3u;
    // An object where the history array belongs: the change is refused and the file must stay byte
    // for byte the same.
    document["history"] = Json::object();
    vantrel::testing::write_text(folder / "project.json", to_pretty_json(document));
    const std::string with_bad_history = vantrel::testing::read_text(folder / "project.json");
    EXPECT_EQ(project_transaction(kProjectId, 3, "移动片段", {}, move_first_clip).error().message(), "无效历史");
    EXPECT_EQ(vantrel::testing::read_text(folder / "project.json"), with_bad_history);

    // The callback's own error reaches the caller unchanged, even though the history in the file
    // is still malformed.
    const auto refused = project_transaction(kProjectId, 3, "重命名项目", kRenameLike,
                                             [](Json&) -> Result<void> { return Error("项目名称无效"); });
    EXPECT_EQ(refused.error().message(), "项目名称无效");
    EXPECT_EQ(vantrel::testing::read_text(folder / "project.json"), with_bad_history);
    EXPECT_FALSE(fs::exists(lock_path(folder)));
    EXPECT_FALSE(folder_holds_temporary_files(folder));
    // Guards the test itself: the file was really rewritten in between, so the comparisons above
    // were made with the new text.
    EXPECT_NE(before, with_bad_history);

    EXPECT_EQ(project_transaction("not-an-id", 3, "x", {}, change_nothing).error().message(), "无效的项目或任务 ID");
}

TEST(ProjectTransaction, HistoryKeepsTheLastFiftyWithTheirReasons) {
    TempHome home;
    write_project(home, current_project_document());
    for (std::uint64_t i = 1; i <= 51; ++i)
        MUST(project_transaction(kProjectId, i, "第 " + std::to_string(i) + " 次", {}, move_first_clip));
    const Json document = MUST(read_project_document(kProjectId));
    EXPECT_EQ(document["revision"], 52u);
    const Json& history = document["history"];
    ASSERT_EQ(history.size(), 50u);
    // The entry pushed by change i saves the state left by change i - 1.
    EXPECT_EQ(history[0]["reason"], "第 1 次");
    // An entry's reason is the lastAction of the state it saves, not the reason of the change that
    // pushes it. Change 51 therefore pushes "第 50 次" with the clip at 50.0, and the entry from
    // change 1, which saved the original document, has dropped out.
    EXPECT_EQ(history[49]["reason"], "第 50 次");
    EXPECT_EQ(history[49]["timeline"]["clips"][0]["at"], 50.0);
    std::vector<std::string> members;
    for (const auto& item : history[0].items()) members.push_back(item.key());
    // These six members, in this order, are all that an entry saves; the name and the revision are
    // not among them.
    EXPECT_EQ(members, (std::vector<std::string>{"assets", "timeline", "segments", "cover", "coverGroup", "reason"}));
    // A document without a cover is saved with an explicit null rather than with the member left
    // out.
    EXPECT_TRUE(history[0]["cover"].is_null());
}

// The limit of fifty does not cut down a list that is already longer. One entry is pushed and the
// oldest one dropped, so 60 stays 60 and the list now begins with "1".
TEST(ProjectTransaction, HandMadeLongHistoryKeepsItsLength) {
    TempHome home;
    Json document = current_project_document();
    for (int i = 0; i < 60; ++i) document["history"].push_back(Json{{"reason", std::to_string(i)}});
    write_project(home, document);
    const Json after = MUST(project_transaction(kProjectId, 1, "移动片段", {}, move_first_clip));
    EXPECT_EQ(after["history"].size(), 60u);
    EXPECT_EQ(after["history"][0]["reason"], "1");
}

// renderRevision takes the value of the new revision only when the rendered result changes. The
// rename, the cover and the unused asset bring revision to 4 while renderRevision stays at 1; the
// move then sets both to 5.
TEST(ProjectTransaction, RenderRevisionFollowsWhatWouldBeRendered) {
    TempHome home;
    write_project(home, current_project_document());
    const Json renamed = MUST(project_transaction(kProjectId, 1, "重命名项目", kRenameLike, [](Json& d) {
        d["name"] = "新名字";
        return Result<void>();
    }));
    EXPECT_EQ(renamed["revision"], 2u);
    EXPECT_EQ(renamed["renderRevision"], 1u);
    EXPECT_EQ(renamed["history"].size(), 0u);

    const Json covered = MUST(project_transaction(kProjectId, 2, "保存封面组", {}, [](Json& d) {
        d["cover"] = Json{{"title", "封面"}};
        return Result<void>();
    }));
    EXPECT_EQ(covered["revision"], 3u);
    EXPECT_EQ(covered["renderRevision"], 1u);

    // An asset no clip uses is not part of what an export renders.
    const Json imported = MUST(project_transaction(kProjectId, 3, "导入素材", {}, [](Json& d) {
        d["assets"].push_back(video_asset("extra"));
        return Result<void>();
    }));
    EXPECT_EQ(imported["renderRevision"], 1u);

    const Json moved = MUST(project_transaction(kProjectId, 4, "移动片段", {}, move_first_clip));
    EXPECT_EQ(moved["revision"], 5u);
    EXPECT_EQ(moved["renderRevision"], 5u);
    EXPECT_EQ(moved["lastAction"], "移动片段");
    EXPECT_EQ(moved["schemaVersion"], 2u);
    EXPECT_NE(moved["updatedAt"], "2024-01-01T00:00:00.000Z");
    // The returned document is the one on disk. Comparing text is stricter than comparing values,
    // where 5 and 5.0 would count as equal.
    EXPECT_EQ(to_compact_json(read_stored_document(projects_root(home) / kProjectId)), to_compact_json(moved));
}

TEST(ProjectTransaction, ReasonIsCutToTwoHundredCharacters) {
    TempHome home;
    write_project(home, current_project_document());
    std::string reason;
    for (int i = 0; i < 250; ++i) reason += "改";
    const Json after = MUST(project_transaction(kProjectId, 1, reason, {}, change_nothing));
    const std::string stored = after["lastAction"];
    EXPECT_EQ(count_scalar_values(stored), 200u);
    // The character takes three bytes in UTF-8, so 200 of them are 600 bytes. A limit counted in
    // bytes would keep fewer and could split one.
    EXPECT_EQ(stored, reason.substr(0, 600));
}

TEST(ProjectTransaction, TracksThatLoseTheirLastClipAreRemoved) {
    TempHome home;
    Json document = current_project_document();
    document["assets"].push_back(Json{{"id", "song"}, {"kind", "audio"}, {"duration", 9.0}});
    // This track has no clip from the start. Having none to lose, it must outlive the change
    // below, while a1 goes with its only clip "m".
    document["timeline"]["tracks"].push_back(
        Json{{"id", "a2"}, {"name", "A2"}, {"kind", "audio"}, {"enabled", true}, {"muted", false}});
    document["timeline"]["clips"].push_back(clip("m", "song", "a1", 0.0, 0.0, 3.0));
    write_project(home, document);

    const Json after = MUST(project_transaction(kProjectId, 1, "移除素材", {}, [](Json& d) {
        d["timeline"]["clips"].erase(1);
        return Result<void>();
    }));
    std::vector<std::string> ids;
    for (const Json& track : after["timeline"]["tracks"]) ids.push_back(track["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"v1", "a2"}));

    // With every track gone, the first plain video track stays as the fallback.
    const Json emptied = MUST(project_transaction(kProjectId, 2, "移除素材", {}, [](Json& d) {
        // The tracks are now v1 and a2. Pruning would leave a2 alone, so it is erased by hand at
        // index 1, and v1 loses its last clip.
        d["timeline"]["clips"] = Json::array();
        d["timeline"]["tracks"].erase(1);
        return Result<void>();
    }));
    ASSERT_EQ(emptied["timeline"]["tracks"].size(), 1u);
    EXPECT_EQ(emptied["timeline"]["tracks"][0]["id"], "v1");
}

TEST(ProjectTransaction, PruneKeepsOneFallbackTrack) {
    // The earlier timeline had clips on "g" and "v" and the new one has none, so both have lost
    // their last clip. "g" comes first but has a role and cannot be the fallback; "v", whose role
    // is null, counts as plain and stays. The track without an id is dropped as well.
    Json previous = Json{{"clips", Json::array({Json{{"trackId", "g"}}, Json{{"trackId", "v"}}})}};
    Json timeline = {{"tracks", Json::array({Json{{"id", "g"}, {"kind", "video"}, {"role", "graphics"}},
                                             Json{{"id", "v"}, {"kind", "video"}, {"role", nullptr}},
                                             Json{{"kind", "video"}}})},
                     {"clips", Json::array()}};
    prune_tracks(timeline, previous);
    EXPECT_EQ(to_compact_json(timeline["tracks"]), R"([{"id":"v","kind":"video","role":null}])");

    // A timeline without tracks is no error: the member is added with the value null.
    Json no_tracks = {{"clips", Json::array()}};
    prune_tracks(no_tracks, previous);
    EXPECT_TRUE(no_tracks.contains("tracks"));
    EXPECT_TRUE(no_tracks["tracks"].is_null());
}

TEST(ProjectTransaction, LegacyFieldsMirrorTheTimeline) {
    TempHome home;
    write_project(home, current_project_document());
    const Json simple = MUST(project_transaction(kProjectId, 1, "移动片段", {}, [](Json& d) {
        d["timeline"]["clips"][0]["label"] = "整段";
        return Result<void>();
    }));
    // One clip that starts at 0.0 can be written as a segment, which has a start and an end in the
    // source but no position on the timeline.
    EXPECT_EQ(to_compact_json(simple["segments"]),
              R"([{"id":"c1","label":"整段","start":0.0,"end":5.0,"enabled":true}])");
    EXPECT_EQ(simple["media"]["id"], "source");

    // At 1.0 the clip leaves a gap before it that segments cannot express, so the list is emptied
    // rather than left out of date.
    const Json not_simple = MUST(project_transaction(kProjectId, 2, "移动片段", {}, move_first_clip));
    EXPECT_TRUE(not_simple["segments"].empty());

    const Json no_assets = MUST(project_transaction(kProjectId, 3, "移除素材", {}, [](Json& d) {
        d["assets"] = Json::array();
        d["timeline"]["clips"] = Json::array();
        return Result<void>();
    }));
    // With no asset left to mirror, media goes back to its default value.
    EXPECT_EQ(to_compact_json(no_assets["media"]), to_compact_json(default_legacy_media()));
}

// The older form has one media and a list of segments, and no schemaVersion, assets or timeline.
// Its revision is 2, so the first change in a test must pass 2.
Json first_schema_stored_document() {
    return Json{{"id", kProjectId},
                {"name", "旧项目"},
                {"revision", 2u},
                {"createdAt", "2023-01-01T00:00:00.000Z"},
                {"updatedAt", "2023-01-02T00:00:00.000Z"},
                {"media", video_asset("old")},
                {"segments", Json::array({Json{{"id", "s1"}, {"start", 0.0}, {"end", 2.0}, {"enabled", true}}})},
                {"history", Json::array()},
                {"lastAction", "编辑片段"}};
}

TEST(ProjectTransaction, FirstSchemaFileIsBackedUpOnce) {
    TempHome home;
    const fs::path folder = write_project(home, first_schema_stored_document());
    const std::string original = vantrel::testing::read_text(folder / "project.json");
    const fs::path backup = folder / "project.v1.backup.json";

    const Json first = MUST(project_transaction(kProjectId, 2, "重命名项目", kRenameLike, change_nothing));
    // The backup is the file's text from before the migration, byte for byte, not the migrated
    // document written out again.
    EXPECT_EQ(vantrel::testing::read_text(backup), original);
    EXPECT_EQ(first["schemaVersion"], 2u);
    EXPECT_EQ(first["renderRevision"], 2u) << "migration itself is no change to the rendered result";
    EXPECT_FALSE(folder_holds_temporary_files(folder));

    // By now the file has schema 2, so this commit must not replace the backup with a newer
    // document.
    MUST(project_transaction(kProjectId, 3, "移动片段", {}, move_first_clip));
    EXPECT_EQ(vantrel::testing::read_text(backup), original);
}

TEST(ProjectTransaction, LastRevisionIsNeverWrappedToZero) {
    TempHome home;
    constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
    // A first-schema document, so that even the one-time backup shows nothing was written.
    Json document = first_schema_stored_document();
    document["revision"] = kLast;
    const fs::path folder = write_project(home, document);
    const std::string before = vantrel::testing::read_text(folder / "project.json");
    bool stepped = false;
    // The revision matches, but adding one to the largest 64-bit value would give 0. The call is
    // refused with the same message as a stale revision, before the callback runs.
    const auto refused = project_transaction(kProjectId, kLast, "移动片段", {}, [&](Json&) {
        stepped = true;
        return Result<void>();
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "项目已被其他操作更新，请刷新后重试");
    EXPECT_FALSE(stepped);
    EXPECT_EQ(vantrel::testing::read_text(folder / "project.json"), before);
    EXPECT_FALSE(fs::exists(folder / "project.v1.backup.json"));
    EXPECT_FALSE(fs::exists(lock_path(folder)));

    // One below the last still has a successor.
    document["revision"] = kLast - 1;
    vantrel::testing::write_text(folder / "project.json", to_pretty_json(document));
    EXPECT_EQ(MUST(project_transaction(kProjectId, kLast - 1, "重命名项目", kRenameLike, change_nothing))["revision"],
              kLast);
}

TEST(ProjectTransaction, ExistingBackupIsNeverOverwritten) {
    TempHome home;
    Json document = first_schema_stored_document();
    document["schemaVersion"] = 2.0;  // not the integer 2: still the first schema
    const fs::path folder = write_project(home, document);
    // This text is not even JSON, so any rewrite would show. The existing file is kept whatever it
    // holds, and the change itself still goes through.
    vantrel::testing::write_text(folder / "project.v1.backup.json", "earlier backup");
    MUST(project_transaction(kProjectId, 2, "重命名项目", kRenameLike, change_nothing));
    EXPECT_EQ(vantrel::testing::read_text(folder / "project.v1.backup.json"), "earlier backup");
}

TEST(ProjectTransaction, CurrentSchemaIsNotBackedUp) {
    TempHome home;
    const fs::path folder = write_project(home, current_project_document());
    MUST(project_transaction(kProjectId, 1, "重命名项目", kRenameLike, change_nothing));
    EXPECT_FALSE(fs::exists(folder / "project.v1.backup.json"));
}

TEST(ProjectTransaction, ReadsBacksUpAndWritesTheFolderWhoseLockItHolds) {
    TempHome home;
    // Found by its name, so the lookup reads its project.json: the moment to
    // know that the transaction has chosen this folder.
    const fs::path locked = write_project(home, first_schema_stored_document(), "旧项目-" + std::string(kProjectId).substr(0, 8));
    const std::string original = vantrel::testing::read_text(locked / "project.json");
    // Holds the transaction back after its lookup. It gives up after a while, so the steps up to
    // the removal of this lock must not take long.
    fs::create_directory(lock_path(locked));
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The event fires when a file opened only for reading is closed. The watch is added after the
    // test's own read above, which would otherwise set it off, and before the thread starts, so
    // that the lookup is not missed.
    ASSERT_GE(::inotify_add_watch(watch, (locked / "project.json").c_str(), IN_CLOSE_NOWRITE), 0);

    // Filled in by the thread and read only after join, so it needs no lock.
    std::optional<Result<Json>> outcome;
    std::thread change([&] { outcome = project_transaction(kProjectId, 2, "重命名项目", kRenameLike, change_nothing); });
    pollfd looked_up{watch, POLLIN, 0};
    // The limit of ten seconds keeps a missing lookup from hanging the test. The result is
    // asserted only after join, because returning early would destroy a running std::thread and
    // end the whole program.
    const bool chosen = ::poll(&looked_up, 1, 10'000) == 1;
    // While it waits for the lock, a folder named by the id appears: from now
    // on every lookup by id finds that one first.
    Json other = first_schema_stored_document();
    other["name"] = "另一个";
    const fs::path elsewhere = write_project(home, other);
    const std::string elsewhere_before = vantrel::testing::read_text(elsewhere / "project.json");
    fs::remove(lock_path(locked));
    change.join();
    ::close(watch);

    ASSERT_TRUE(chosen);
    ASSERT_TRUE(outcome->ok()) << outcome->error().message();
    // The old name and revision 3 show that the change landed in the folder chosen first; the
    // checks below show that the newer folder got neither a write nor a backup.
    const Json stored = read_stored_document(locked);
    EXPECT_EQ(stored["name"], "旧项目");
    EXPECT_EQ(stored["revision"], 3u);
    EXPECT_EQ(vantrel::testing::read_text(locked / "project.v1.backup.json"), original);
    EXPECT_EQ(vantrel::testing::read_text(elsewhere / "project.json"), elsewhere_before);
    EXPECT_FALSE(fs::exists(elsewhere / "project.v1.backup.json"));
}

TEST(ProjectTransaction, UnwritableFolderFailsWithTheSystemError) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempHome home;
    const fs::path folder = write_project(home, first_schema_stored_document());
    const std::string original = vantrel::testing::read_text(folder / "project.json");
    // The document can still be read, but neither a lock nor a temporary file can be created
    // beside it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto locked_out = project_transaction(kProjectId, 2, "重命名项目", kRenameLike, change_nothing);
    // Called directly, because in a transaction the lock comes first and its failure would hide
    // this one.
    const auto backup = back_up_first_schema_document(folder);
    // Given back before the first ASSERT, since an early return would otherwise leave a folder
    // whose files cannot be removed.
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_FALSE(locked_out.ok());
    EXPECT_EQ(locked_out.error().message(), Error::from_errno(EACCES).message());
    ASSERT_FALSE(backup.ok());
    EXPECT_EQ(backup.error().message(), Error::from_errno(EACCES).message());
    EXPECT_EQ(vantrel::testing::read_text(folder / "project.json"), original);
    EXPECT_FALSE(fs::exists(folder / "project.v1.backup.json"));
    EXPECT_FALSE(folder_holds_temporary_files(folder));
}

}  // namespace
}  // namespace vantrel::store
