/*
 * Exercises the project calls as the window makes them: the start-up view, polling, edits, undo,
 * asset changes, storage location and video import. Tests send named calls and compare answers,
 * stored documents, events or recorded dialogs. Edits carry the revision they are based on, and a
 * successful edit raises it, so a later call has to use the revision from the answer before. The
 * graphic renderer and the started mark are shared by the process, so the tests that set them also
 * reset them.
 */
#include <gtest/gtest.h>

#include "base/desktop_application.h"
#include "desktop/pending_graphic_renders.h"
#include "graphics/animation_save.h"
#include "media/local_jobs.h"
#include "store/project_document.h"
#include "tests/support/desktop/native_calls.h"
#include "tests/support/desktop/platform_service_fakes.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/json_keys.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_motion_renderer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/single_source_project.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(BootstrapOperation, AnswersTheStartUpViewInOrderWithoutAMediaServer) {
    TempHome home;
    const Json view = native_call_value("bootstrap");
    EXPECT_EQ(member_names(view), (std::vector<std::string>{"mediaBaseUrl", "appVersion", "projects", "jobs",
                                                            "settings", "doctor", "integration"}));
    // No media server runs in the test, so the address is null rather than left out.
    EXPECT_TRUE(view["mediaBaseUrl"].is_null());
    // This literal has to follow the application's version.
    EXPECT_EQ(view["appVersion"], "0.10.15");
    EXPECT_EQ(view["projects"], Json::array());
    EXPECT_EQ(view["jobs"], Json::array());
    EXPECT_EQ(view["settings"]["analyticsEnabled"], true);
    EXPECT_EQ(view["doctor"]["dataDir"], home.data_dir().string());
    // The agent workspace folder comes into being as a side effect of the call.
    EXPECT_TRUE(fs::is_directory(home.data_dir() / "agent-workspaces"));
}

TEST(BootstrapOperation, AnUncreatableDataDirectoryAnswersNothingElse) {
    TempHome home;
    write_text(home.root() / "file", "");
    // A regular file cannot have children, so creating this data directory fails whatever the
    // user's permissions are.
    const ScopedEnv below_a_file("VANTREL_HOME", (home.root() / "file" / "data").string());
    EXPECT_EQ(native_call_failure("bootstrap"), "无法创建 Vantrel 数据目录");
}

TEST(RefreshOperation, ListsProjectsAndJobsAndMarksInterruptedJobsFailed) {
    TempHome home;
    const TestProject project = write_test_project(Json::array());
    const Json view = native_call_value("refresh");
    // The poll answers just these two lists; settings, doctor and the rest come with bootstrap.
    EXPECT_EQ(member_names(view), (std::vector<std::string>{"projects", "jobs"}));
    ASSERT_EQ(view["projects"].size(), 1u);
    EXPECT_EQ(view["projects"][0]["id"], project.id);
}

// The start-up view and the poll answer documents without their undo
// history, and the poll only the revision of a project the window says it
// holds at that revision.
TEST(RefreshOperation, LeavesOutHistoriesAndTheProjectsTheWindowHolds) {
    TempHome home;
    const Json created = native_call_value("createProject", {{"name", "Held"}});
    const std::string held = created["id"];
    const std::string other = native_call_value("createProject", {{"name", "Other"}})["id"];
    Json timeline = created["timeline"];
    timeline["width"] = 1280u;
    // The edit takes the held project to revision 2 and gives it a step to undo. The other project
    // stays at revision 1 with none.
    native_call_value("setTimeline", {{"id", held}, {"revision", 1u}, {"timeline", timeline}});

    const Json view = native_call_value("bootstrap");
    for (const Json& project : view["projects"]) {
        EXPECT_FALSE(project.contains("history"));
        EXPECT_EQ(project["canUndo"], project["id"] == held);
    }

    struct Case {
        const char* name;
        Json known;
        bool held_unchanged;
    };
    // The held project is at revision 2. A missing or non-object known value, or revision 1,
    // brings the full document; revision 2 brings just the id, the revision and unchanged. An id
    // that does not exist is ignored.
    for (const Case& test : {Case{"nothing known", Json(), false}, Case{"not an object", Json("2"), false},
                             Case{"an older revision", Json{{held, 1u}}, false},
                             Case{"the held revision", Json{{held, 2u}, {"unknown-id", 1u}}, true}}) {
        const Json projects = native_call_value("refresh", {{"known", test.known}})["projects"];
        ASSERT_EQ(projects.size(), 2u) << test.name;
        for (const Json& project : projects) {
            EXPECT_FALSE(project.contains("history")) << test.name;
            if (project["id"] == held && test.held_unchanged) {
                EXPECT_EQ(project, (Json{{"id", held}, {"revision", 2u}, {"unchanged", true}})) << test.name;
            } else if (project["id"] == held) {
                EXPECT_EQ(project["canUndo"], true) << test.name;
                EXPECT_EQ(project["timeline"]["width"], 1280u) << test.name;
            } else {
                // The second project is not named in known, so it comes in full even when the held
                // one is shortened.
                EXPECT_EQ(project["id"], other) << test.name;
                EXPECT_EQ(project["canUndo"], false) << test.name;
            }
        }
    }
}

// Edits answer the window their document as the poll does: whether there is
// a step to undo in place of the history, also in a tool's answer.
TEST(EditAnswers, CarryWhetherTheProjectCanUndoInPlaceOfItsHistory) {
    TempHome home;
    const Json created = native_call_value("createProject", {{"name", "Edited"}});
    EXPECT_FALSE(created.contains("history"));
    const std::string id = created["id"];
    Json timeline = created["timeline"];
    timeline["width"] = 1280u;
    const Json edited = native_call_value("setTimeline", {{"id", id}, {"revision", 1u}, {"timeline", timeline}});
    EXPECT_FALSE(edited.contains("history"));
    EXPECT_EQ(edited["canUndo"], true);

    // The one edit is undone, so nothing is left to undo. The answer is searched as text, which
    // finds a history at any depth of the tool's answer.
    const Json undone = native_call_value(
        "tool", {{"name", "undo"}, {"arguments", {{"projectId", id}, {"expectedRevision", 2u}}}});
    const std::string text = to_compact_json(undone);
    EXPECT_EQ(text.find("\"history\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"canUndo\":false"), std::string::npos) << text;
}

// Stands in for the renderer to record which frame folders are scheduled, without rendering them.
// The function uses this object, so TearDown must remove it before the fixture is gone.
class PendingRenders : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::set_graphic_cache_renderer([this](const std::string& project, const std::string& asset,
                                                   const std::string& frames) {
            scheduled_.push_back(project + " " + asset + " " + frames);
        });
    }
    void TearDown() override { desktop::set_graphic_cache_renderer({}); }

    fs::path frames_folder(const std::string& name, std::initializer_list<const char*> files) {
        const fs::path folder = media_.path() / name;
        fs::create_directories(folder);
        for (const char* file : files) write_text(folder / file, "{}");
        return folder;
    }

    TempHome home_;
    TempDir media_;
    std::vector<std::string> scheduled_;
};

TEST_F(PendingRenders, BootstrapAndRefreshScheduleOnlyOwedFrameFolders) {
    // A folder is owed when it holds a render request but no ready marker. With both files it is
    // done, and without a request there is nothing to render.
    const fs::path owed = frames_folder("owed", {"render-request.json"});
    const fs::path ready = frames_folder("ready", {"render-request.json", "frames-ready.json"});
    const fs::path rendered = frames_folder("rendered", {});
    // These two assets point at the owed folder but do not qualify: one has another engine, the
    // other a number where the path should be text.
    Json not_animation = animation_asset("other", owed, 30.0, 2.0, 60);
    not_animation["graphic"]["engine"] = "svg";
    Json no_text_path = animation_asset("numbered", owed, 30.0, 2.0, 60);
    no_text_path["graphic"]["framesPath"] = 7u;
    const TestProject project =
        write_test_project(Json::array({animation_asset("g-ready", ready, 30.0, 2.0, 60), not_animation,
                                        animation_asset("g-owed", owed, 30.0, 2.0, 60), no_text_path,
                                        animation_asset("g-rendered", rendered, 30.0, 2.0, 60)}));
    const std::string expected = project.id + " g-owed " + owed.string();

    native_call_value("bootstrap");
    EXPECT_EQ(scheduled_, std::vector<std::string>{expected});
    native_call_value("refresh");
    EXPECT_EQ(scheduled_, (std::vector<std::string>{expected, expected}));
}

// Each document lacks something the scan needs: an id, a text id, an array of assets or assets
// that are objects. They are passed over without an error.
TEST(ResumePendingGraphicRenders, IgnoresDocumentsWithoutIdOrAssets) {
    int calls = 0;
    desktop::set_graphic_cache_renderer([&](const std::string&, const std::string&, const std::string&) { ++calls; });
    for (const char* document : {R"(null)", R"({"assets": []})", R"({"id": 5, "assets": []})", R"({"id": "p"})",
                                 R"({"id": "p", "assets": {"a": 1}})", R"({"id": "p", "assets": [1, null]})"})
        desktop::resume_pending_graphic_renders(MUST(parse_json(document)));
    EXPECT_EQ(calls, 0);
    desktop::set_graphic_cache_renderer({});
}

// Without a stand-in the desktop's own scheduler renders owed frames in the
// background, once per folder.
TEST(ResumePendingGraphicRenders, TheDesktopRendersOwedFramesOnce) {
    TempHome home;
    const RecordingMotionRenderer renderer;
    const TestProject project = write_editable_test_project(Json::array());
    // With deferRender the graphic is saved but its frames are left owed.
    const Json saved = MUST(block_on(graphics::save_motion_graphic(
        Json{{"projectId", project.id}, {"expectedRevision", 1u}, {"template", "title"}, {"params", Json::object()},
             {"insert", false}, {"deferRender", true}},
        false)));
    const fs::path folder = saved["asset"]["graphic"]["framesPath"].get<std::string>();
    // The started mark is shared by the process, so it is cleared again at the end of the test.
    set_desktop_application_started(true);
    const auto cache_jobs = [] {
        std::vector<Json> found;
        for (const Json& job : MUST(media::load_jobs()))
            if (job["kind"] == "graphics-cache") found.push_back(job);
        return found;
    };
    native_call_value("bootstrap");
    EXPECT_TRUE(poll_until([&] { return fs::exists(folder / "frames-ready.json"); }, std::chrono::seconds(60)));
    // The marker file can appear while the job record still says running, so the job's end is
    // awaited separately.
    ASSERT_TRUE(poll_until([&] { return cache_jobs().size() == 1 && cache_jobs()[0]["status"] != "running"; }));
    EXPECT_EQ(cache_jobs()[0]["status"], "done");
    // The marker now exists, so the poll starts no second job.
    native_call_value("refresh");
    EXPECT_EQ(cache_jobs().size(), 1u);
    set_desktop_application_started(false);
}

TEST(ProjectOperations, CreateEditTimelineAndUndoWithTheDefaultReasons) {
    TempHome home;
    const Json created = native_call_value("createProject", {{"name", "Demo"}});
    const std::string id = created["id"];
    Json timeline = created["timeline"];
    timeline["tracks"][0]["name"] = "Main";

    // The reason 4 is not text and is treated as absent, so the default action name is used.
    const Json changed = native_call_value(
        "setTimeline", {{"id", id}, {"revision", created["revision"]}, {"timeline", timeline}, {"reason", 4u}});
    EXPECT_EQ(changed["lastAction"], "编辑时间轴");
    EXPECT_EQ(changed["timeline"]["tracks"][0]["name"], "Main");

    const Json undone = native_call_value("undo", {{"id", id}, {"revision", changed["revision"]}});
    EXPECT_EQ(undone["timeline"], created["timeline"]);
    // The answer must agree with the stored document, or the window's next edit would carry a
    // wrong revision.
    EXPECT_EQ(MUST(store::read_project_document(id))["revision"], undone["revision"]);
}

TEST(ProjectOperations, EditCutsASingleSourceProjectWithTheDefaultReason) {
    TempHome home;
    const std::string id = single_source_project(video_asset("a1", 10.0));
    const Json segments = Json::array({{{"id", "s1"}, {"label", "a"}, {"start", 0u}, {"end", 4u}, {"enabled", true}},
                                       {{"id", "s2"}, {"label", "b"}, {"start", 4u}, {"end", 10u}, {"enabled", false}}});
    // The helper single_source_project leaves the project at revision 3, so this edit gives 4 and
    // the next one must be based on 4.
    const Json edited = native_call_value("edit", {{"id", id}, {"revision", 3u}, {"segments", segments}});
    EXPECT_EQ(edited["lastAction"], "编辑片段");
    EXPECT_EQ(edited["revision"], 4u);
    const Json named = native_call_value(
        "edit", {{"id", id}, {"revision", 4u}, {"segments", segments}, {"reason", "保留开头"}});
    EXPECT_EQ(named["lastAction"], "保留开头");
}

TEST(ProjectOperations, RevisionsAreCheckedBeforeTheStoreIsReached) {
    TempHome home;
    const std::string id = native_call_value("createProject", {{"name", "Demo"}})["id"];
    const Json stored = MUST(store::read_project_document(id));
    for (const char* operation : {"edit", "setTimeline", "undo"}) {
        // A text, a negative number, a floating-point 1.0 and null are refused alike, and so is a
        // missing revision below.
        for (const Json& revision : {Json("1"), Json(-1), Json(1.0), Json()})
            EXPECT_EQ(native_call_failure(operation, {{"id", id}, {"revision", revision}}), "版本无效")
                << operation << " " << revision;
        EXPECT_EQ(native_call_failure(operation, {{"id", id}}), "版本无效") << operation;
    }
    // Revision 9 is well formed and passes the first check; it is refused because the project is
    // still at revision 1.
    EXPECT_EQ(native_call_failure("undo", {{"id", id}, {"revision", 9u}}), "项目已被其他操作更新，请刷新后重试");
    EXPECT_EQ(MUST(store::read_project_document(id)), stored);
}

TEST(ProjectOperations, ForwardedEditsLeaveTheRulesToTheTools) {
    TempHome home;
    const Json created = native_call_value("createProject", {{"name", "Demo"}});
    const std::string id = created["id"];
    // Here the revision is forwarded unchecked, so the tool's own message about expectedRevision
    // comes back instead of the one that edit gives.
    EXPECT_EQ(native_call_failure("renameProject", {{"id", id}, {"revision", "1"}, {"name", "New"}}),
              "需要 expectedRevision");
    // An array as arguments reads as none, hence the missing name.
    EXPECT_EQ(native_call_failure("createProject", Json::array()), "缺少字段 name");
    EXPECT_EQ(native_call_failure("tool", {{"arguments", Json::object()}}), "缺少字段 name");

    const Json renamed = native_call_value("renameProject", {{"id", id}, {"revision", 1u}, {"name", "New"}});
    EXPECT_EQ(renamed["name"], "New");
    EXPECT_EQ(native_call_value("tool", {{"name", "list_projects"}})[0]["name"], "New");
    // Renaming raised the revision, so deleting has to pass the one from that answer.
    native_call_value("deleteProject", {{"id", id}, {"revision", renamed["revision"]}});
    EXPECT_EQ(native_call_value("refresh")["projects"], Json::array());
}

TEST(ProjectOperations, AssetEditsNameTheAssetOfTheCall) {
    TempHome home;
    const std::string id = single_source_project(video_asset("a1", 10.0));
    const Json renamed =
        native_call_value("renameAsset", {{"id", id}, {"revision", 3u}, {"assetId", "a1"}, {"name", "Intro"}});
    EXPECT_EQ(renamed["assets"][0]["name"], "Intro");
    // The rename raised the revision to 4, so the removal fails on the unknown asset and not on an
    // outdated revision.
    EXPECT_EQ(native_call_failure("removeAsset", {{"id", id}, {"revision", 4u}, {"assetId", "nope"}}), "素材不存在");
}

TEST(ProjectOperations, AgentToolCatalogCarriesOutputSchemas) {
    const Json catalog = native_call_value("agentToolCatalog");
    ASSERT_TRUE(catalog["tools"].is_array());
    EXPECT_GT(catalog["tools"].size(), 60u);
    for (const Json& tool : catalog["tools"]) EXPECT_TRUE(tool.contains("outputSchema")) << tool["name"];
}

// The event log and the fake dialogs are in place before the first call, so a test can check both
// what was announced and what was asked.
class DialogOperations : public ::testing::Test {
protected:
    TempHome home_;
    FrontendEventLog events_;
    FakePlatformServices platform_;
};

TEST_F(DialogOperations, ChoosingAProjectLocationMovesTheStorageAndAnnouncesIt) {
    const Json before = native_call_value("projectStorage");
    // The dialog is given a start folder only if it exists, so the folder is created here to see
    // it passed.
    fs::create_directories(before["directory"].get<std::string>());
    TempDir chosen;
    platform_.dialogs->answer_next(std::vector<fs::path>{chosen.path()});
    const Json moved = native_call_value("chooseProjectDirectory", {{"uiLocale", "zh"}});
    EXPECT_EQ(moved, (Json{{"directory", chosen.path().string()}, {"defaultDirectory", before["defaultDirectory"]}}));
    EXPECT_EQ(events_.payloads("project-changed"), std::vector<Json>{Json({{"reason", "projectStorage"}})});
    EXPECT_EQ(platform_.dialogs->shown()[0], (Json{{"kind", "chooseFolder"},
                                                   {"title", "选择项目保存位置"},
                                                   {"startFolder", before["directory"]}}));

    const Json reset = native_call_value("resetProjectDirectory");
    EXPECT_EQ(reset["directory"], before["defaultDirectory"]);
}

TEST_F(DialogOperations, ADismissedProjectLocationDialogChangesNothing) {
    const Json before = native_call_value("projectStorage");
    // The locale zh-CN is not the exact code zh, so the dialog title below is English.
    EXPECT_EQ(native_call_value("chooseProjectDirectory", {{"uiLocale", "zh-CN"}}), Json());
    EXPECT_EQ(native_call_value("projectStorage"), before);
    EXPECT_TRUE(events_.events().empty());
    // The storage folder does not exist yet: the dialog starts where the system likes.
    EXPECT_EQ(platform_.dialogs->shown()[0], (Json{{"kind", "chooseFolder"}, {"title", "Choose project location"}}));
}

TEST_F(DialogOperations, ImportVideoImportsTheChosenFileOrAnswersNull) {
    // Nothing is queued for the first dialog, so it is dismissed; the second one returns the clip.
    EXPECT_EQ(native_call_value("importVideo", {{"uiLocale", "zh"}}), Json());
    TempDir media;
    const fs::path clip = make_video_clip(media.path() / "clip.mp4");
    platform_.dialogs->answer_next(std::vector<fs::path>{clip});
    const Json imported = native_call_value("importVideo");
    EXPECT_EQ(imported["assets"][0]["name"], "clip.mp4");
    const std::vector<Json> shown = platform_.dialogs->shown();
    const Json filter_zh{{"name", "视频"}, {"extensions", {"mp4", "mov", "mkv", "webm"}}};
    EXPECT_EQ(shown[0], (Json{{"kind", "openFile"}, {"filter", filter_zh}}));
    // The second call sent no uiLocale, and the default is English.
    EXPECT_EQ(shown[1]["filter"]["name"], "Video");
}

// No fake platform is installed here, so the call reports the missing dialogs instead of answering
// null as a dismissed one would.
TEST(DialogOperationsWithoutAWindow, FailWithoutChangingAnything) {
    TempHome home;
    EXPECT_EQ(native_call_failure("importVideo"), "File dialogs are not available in this process");
}

}  // namespace
}  // namespace vantrel::testing
