/*
 * Starts the desktop harness as a separate program and talks to it in JSON, one message per line.
 * Requests are numbered from 1 in the order they are sent, dialog answers included, and an answer
 * carries its request's id. The temporary home and any environment change must exist before the
 * harness object, because the process picks them up when it starts. Tests wait for the setup line,
 * exchange requests, and end with finish(), which yields the exit status and the lines for checks
 * on events and dialogs.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/files.h"
#include "tests/support/desktop/desktop_harness.h"
#include "tests/support/desktop/slow_export.h"
#include "tests/support/json_keys.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/poll_until.h"
#include "tests/support/scripted_ffmpeg.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(DesktopHarness, RequestsAreAnsweredByIdAfterSetup) {
    TempHome home;
    DesktopHarness harness;
    EXPECT_EQ(harness.tagged("setup")["setup"], (Json{{"ok", true}}));
    // Setup installs the menu before it reports.
    EXPECT_EQ(harness.seen("menu")["menu"][0]["items"][1]["id"], "check-update");
    harness.send_text(R"({"operation":"Bootstrap","args":{}})");
    // The command's own args object has to contain a key that is also called args. Here it holds
    // just the operation, hence the missing key in answer 2.
    harness.send_text(R"({"command":"native_call","args":{"operation":"refresh"}})");
    harness.send_text(R"({"command":"nope","args":{}})");
    harness.send_text(R"({"menu":"about"})");
    harness.send_text(R"({"menu":"quit"})");
    // Text that cannot be parsed still uses up a number, so its error comes back as answer 6.
    harness.send_text("not json");
    // All six requests are sent before the first answer is read; the ids tell which answer belongs
    // to which request.
    std::map<std::uint64_t, Json> answers;
    for (std::uint64_t id = 1; id <= 6; ++id) answers[id] = harness.answer(id);
    EXPECT_EQ(answers[1]["error"], "未知操作 Bootstrap");
    EXPECT_EQ(answers[2]["error"], "command native_call: missing required key args");
    EXPECT_EQ(answers[3]["error"], "command nope not found");
    EXPECT_TRUE(answers[4].contains("ok"));
    EXPECT_TRUE(answers[6].contains("error"));
    int status = -1;
    std::vector<Json> events;
    // Exactly one event is expected from the whole run: the about item emits one, while quit and
    // the faulty requests emit none.
    for (const Json& line : harness.finish(status))
        if (line.contains("event")) events.push_back(line["event"]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(events, std::vector<Json>{Json({{"name", "show-about"}, {"payload", nullptr}})});
}

TEST(DesktopHarness, AnUncreatableDataDirectoryEndsTheStart) {
    TempHome home;
    // A regular file in the place of a parent folder makes creating the data directory impossible,
    // whatever permissions the test runs with.
    write_text(home.root() / "file", "");
    // Set before the harness is constructed, since the process reads its environment at the start.
    const ScopedEnv below_a_file("VANTREL_HOME", (home.root() / "file" / "data").string());
    DesktopHarness harness;
    int status = -1;
    const std::vector<Json> lines = harness.finish(status);
    EXPECT_EQ(status, 1);
    // The setup error is the sole line: the start ends before a menu or anything else is reported.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (Json{{"setup", {{"error", "无法创建 Vantrel 数据目录"}}}}));
}

TEST(DesktopHarness, DestroyingTheWindowCancelsAgentsThenJobsAndEndsTheProcess) {
    SlowExportSetup setup;
    // Names for the parts of setup, not separate objects to manage; setup has to outlive the
    // harness that uses them.
    const auto& [home, media, clip, ffmpeg] = setup;

    DesktopHarness harness;
    harness.tagged("setup");
    harness.send(
        Json{{"operation", "tool"}, {"args", {{"name", "import_video"}, {"arguments", {{"path", clip.string()}}}}}});
    // Later requests need the project's id, so the answer is awaited before the export is sent.
    const Json imported = harness.answer(1);
    ASSERT_TRUE(imported.contains("ok")) << imported;
    const std::string project_id = imported["ok"]["id"];
    const fs::path output = media.path() / "out.mp4";
    harness.send(Json{{"operation", "tool"},
                      {"args", {{"name", "start_export"},
                                {"arguments", {{"projectId", project_id}, {"outputPath", output.string()}}}}}});
    const Json started = harness.answer(2);
    ASSERT_TRUE(started.contains("ok")) << started;
    const std::string job_id = started["ok"]["id"];
    // FFmpeg reports progress: it runs.
    harness.next([](const Json& line) {
        // Waits for a progress value that is a floating-point number, so an event with no number
        // does not end the wait. Destroying the window earlier could cancel a job whose FFmpeg had
        // not started.
        return line.contains("event") && line["event"]["name"] == "job-progress" &&
               line["event"]["payload"]["progress"].is_number_float();
    });

    // From here on the test sends no further operation: the cancelling and the exit have to follow
    // from the window's end.
    harness.send(Json{{"windowEvent", "destroyed"}, {"window", "main"}});
    int status = -1;
    const std::vector<Json> lines = harness.finish(status, false);
    EXPECT_EQ(status, 0);
    std::optional<Json> agent_cancel;
    for (const Json& line : lines)
        if (line.contains("agentCancel")) agent_cancel = line["agentCancel"];
    ASSERT_TRUE(agent_cancel) << "the agents were not told to cancel";
    // The line records the cancel markers that existed when the agents were told. An empty list
    // means no job had been marked yet, which proves the order.
    EXPECT_EQ((*agent_cancel)["cancelMarkers"], Json::array()) << "the agents come before the jobs";
    // Read from disk because the process has ended and can no longer be asked.
    const Json job = MUST(read_json_file(home.data_dir() / "jobs" / (job_id + ".json")));
    EXPECT_EQ(job["status"], "cancelled") << job;
    // Without at least one recorded process the next check would pass without having tested
    // anything.
    EXPECT_FALSE(ffmpeg.pids().empty());
    // Polled, since a process may take a moment to disappear after the harness has exited.
    EXPECT_TRUE(poll_until([&] { return ffmpeg.all_gone(); }))
        << "an FFmpeg outlived the window";
}

TEST(DesktopHarness, StartUpViewAndTimelineEditsOfAFreshDataDirectory) {
    TempHome home;
    DesktopHarness harness;
    harness.tagged("setup");
    const Json view = harness.call(operation("bootstrap"))["ok"];
    EXPECT_EQ(member_names(view), (std::vector<std::string>{"mediaBaseUrl", "appVersion", "projects", "jobs",
                                                            "settings", "doctor", "integration"}));
    // The port differs between runs, so only the fixed part of the address is compared.
    EXPECT_TRUE(view["mediaBaseUrl"].get<std::string>().starts_with("http://127.0.0.1:"));
    EXPECT_EQ(view["appVersion"], "0.10.15");

    const Json created = harness.call(operation("createProject", {{"name", "Demo"}}))["ok"];
    const std::string id = created["id"];
    // A copy is edited, which leaves created untouched for the comparison after the undo.
    Json timeline = created["timeline"];
    timeline["tracks"][0]["muted"] = true;
    const Json changed =
        harness.call(operation("setTimeline", {{"id", id}, {"revision", created["revision"]}, {"timeline", timeline}}));
    ASSERT_TRUE(changed.contains("ok")) << changed;
    EXPECT_EQ(changed["ok"]["lastAction"], "编辑时间轴");
    // Undo needs the revision that the edit produced, not the one the project was created with.
    const Json undone = harness.call(operation("undo", {{"id", id}, {"revision", changed["ok"]["revision"]}}));
    EXPECT_EQ(undone["ok"]["timeline"], created["timeline"]);
    // A revision given as text is refused even when it looks like a number. The id is 5 because
    // bootstrap, createProject, setTimeline and undo took 1 to 4.
    EXPECT_EQ(harness.call(operation("renameProject", {{"id", id}, {"revision", "3"}, {"name", "X"}})),
              (Json{{"id", 5u}, {"error", "需要 expectedRevision"}}));
    int status = -1;
    harness.finish(status);
    EXPECT_EQ(status, 0);
}

TEST(DesktopHarness, TheProjectLocationComesFromTheDialogInTheCallsLanguage) {
    TempHome home;
    TempDir chosen;
    DesktopHarness harness;
    harness.tagged("setup");
    const Json before = harness.call(operation("projectStorage"))["ok"];
    // Must be sent before the operation that opens the dialog, which takes its answer from here.
    harness.call(Json{{"dialogAnswer", {chosen.path().string()}}});
    const Json moved = harness.call(operation("chooseProjectDirectory", {{"uiLocale", "zh"}}));
    EXPECT_EQ(moved["ok"], (Json{{"directory", chosen.path().string()}, {"defaultDirectory", before["directory"]}}));
    // Null stands for a dismissed dialog: the operation answers null and the location stays as it
    // was.
    harness.call(Json{{"dialogAnswer", nullptr}});
    EXPECT_EQ(harness.call(operation("chooseProjectDirectory", {{"uiLocale", "zh-CN"}}))["ok"], Json());
    EXPECT_EQ(harness.call(operation("projectStorage"))["ok"], moved["ok"]);

    int status = -1;
    const std::vector<Json> lines = harness.finish(status);
    // "zh-CN" gets the English title, as only "zh" selects Chinese. The second dialog starts in
    // the folder chosen by the first, so the new location is already in effect.
    EXPECT_EQ(tagged_values(lines, "dialog"),
              (std::vector<Json>{
                  {{"kind", "chooseFolder"}, {"title", "选择项目保存位置"}, {"startFolder", before["directory"]}},
                  {{"kind", "chooseFolder"}, {"title", "Choose project location"},
                   {"startFolder", chosen.path().string()}}}));
    // One event for two calls: the dismissed dialog changes nothing and therefore announces
    // nothing.
    EXPECT_EQ(tagged_values(lines, "event"),
              std::vector<Json>{Json({{"name", "project-changed"}, {"payload", {{"reason", "projectStorage"}}}})});
}

TEST(DesktopHarness, IntegrationCommandsQuoteTheProgramsFolderForTheShell) {
    TempHome home;
    TempDir apps;
    // The apostrophe is the character that would end a single-quoted shell word too early.
    const fs::path folder = apps.path() / "It's";
    fs::create_directories(folder);
    const fs::path program = folder / "vantrel-desktop-harness";
    // The commands name the running program's own path, so the program itself is copied into the
    // awkward folder and started there.
    fs::copy_file(kDesktopHarnessProgram, program);
    DesktopHarness harness(program.string());
    harness.tagged("setup");
    const Json integration = harness.call(operation("bootstrap"))["ok"]["integration"];
    // Inside single quotes an apostrophe is written by closing the quote, adding an escaped
    // apostrophe and opening the quote again, so It's becomes It'\''s.
    const std::string quoted = "'" + apps.path().string() + "/It'\\''s/vantrel-desktop-harness'";
    EXPECT_EQ(integration["codex"], "codex mcp add vantrel -- " + quoted + " mcp");
    EXPECT_EQ(integration["claude"], "claude mcp add --transport stdio vantrel -- " + quoted + " mcp");
    // The config is JSON held in a text, so it is parsed a second time. The path appears there
    // without shell quotes, because command and args are separate values.
    EXPECT_EQ(MUST(parse_json(integration["config"].get<std::string>()))["mcpServers"]["vantrel"],
              (Json{{"command", program.string()}, {"args", {"mcp"}}}));
    int status = -1;
    harness.finish(status);
}

TEST(DesktopHarness, OwedAnimationFramesAreScheduledWhenProjectsAreListed) {
    TempHome home;
    TempDir media;
    const fs::path owed = media.path() / "owed";
    const fs::path ready = media.path() / "ready";
    // Both folders hold a render request, but just one will also get frames-ready.json. A request
    // without that file is what makes an animation owed.
    for (const fs::path& folder : {owed, ready}) {
        fs::create_directories(folder);
        write_text(folder / "render-request.json", "{}");
    }
    write_text(ready / "frames-ready.json", "{}");
    const TestProject project = write_test_project(Json::array(
        {animation_asset("ready", ready, 30.0, 2.0, 60), animation_asset("owed", owed, 30.0, 2.0, 60)}));

    DesktopHarness harness;
    harness.tagged("setup");
    harness.call(operation("bootstrap"));
    // Bootstrap and refresh each list the projects, and each schedules the owed frames, so the
    // same entry is expected twice and the ready asset not at all.
    harness.call(operation("refresh"));
    int status = -1;
    const Json scheduled{{"projectId", project.id}, {"assetId", "owed"}, {"framesPath", owed.string()}};
    EXPECT_EQ(tagged_values(harness.finish(status), "graphicRender"), (std::vector<Json>{scheduled, scheduled}));
}

TEST(DesktopHarness, DroppedFilesAreImportedAndTheTimelineExported) {
    TempHome home;
    TempDir media;
    const fs::path source = make_video_clip(
        media.path() / "clip.mp4", {.size = "320x240", .seconds = 6.0, .picture = "testsrc2"});
    DesktopHarness harness;
    harness.tagged("setup");
    const Json created = harness.call(operation("createProject", {{"name", "Demo"}}))["ok"];
    const std::string id = created["id"];
    // Of the four paths, the number, the empty text and null are passed over without an error,
    // leaving one asset.
    const Json imported = harness.call(operation(
        "importAssetPaths", {{"id", id}, {"revision", 1u}, {"paths", {source.string(), 5u, "", nullptr}}}))["ok"];
    ASSERT_EQ(imported["assets"].size(), 1u) << imported;
    EXPECT_EQ(imported["assets"][0]["path"], source.string());
    // With no usable path the answer is null despite the invalid revision, so the paths are sorted
    // out before the revision is checked.
    EXPECT_EQ(harness.call(operation("importAssetPaths", {{"id", id}, {"revision", "x"}, {"paths", {5u, "", nullptr}}})),
              (Json{{"id", 3u}, {"ok", nullptr}}));
    Json timeline = imported["timeline"];
    const std::string track = timeline["tracks"][0]["id"];
    // The clip uses the source from second 1 to second 5 and starts at 0 on the track, so the
    // export must last 5.0 - 1.0 = 4.0 seconds, not the source's 6.
    timeline["clips"] = Json::array({clip("c1", imported["assets"][0]["id"], track, 0.0, 1.0, 5.0)});
    ASSERT_TRUE(harness.call(operation("setTimeline", {{"id", id}, {"revision", imported["revision"]},
                                                       {"timeline", timeline}}))
                    .contains("ok"));

    const fs::path output = media.path() / "out.mp4";
    // The second round exports to the same path, which covers replacing a finished file. A dialog
    // answer serves one dialog, so each round sends its own.
    for (int round = 0; round < 2; ++round) {
        harness.call(Json{{"dialogAnswer", {output.string()}}});
        const Json job = harness.call(operation("exportVideo", {{"id", id}}));
        ASSERT_TRUE(job.contains("ok")) << job;
        EXPECT_EQ(job["ok"]["status"], "running");
        const std::string job_id = job["ok"]["id"];
        Json record;
        // The export runs on after its call has answered, so its job is looked up through refresh
        // until the status is no longer running, for up to two minutes.
        ASSERT_TRUE(poll_until(
            [&] {
                const Json refreshed = harness.call(operation("refresh"));
                for (const Json& listed : refreshed["ok"]["jobs"])
                    if (listed["id"] == job_id) record = listed;
                return record.value("status", "") != "running";
            },
            std::chrono::seconds(120)));
        EXPECT_EQ(record["status"], "done") << record;
        // FFprobe reports the duration as text. The tolerance allows for the container's length
        // not falling exactly on 4 seconds.
        const double duration = std::stod(ffprobe_json(output)["format"]["duration"].get<std::string>());
        EXPECT_NEAR(duration, 4.0, 0.1);
    }
    int status = -1;
    harness.finish(status);
}

TEST(DesktopHarness, ARunningExportIsCancelledThroughItsJobCard) {
    SlowExportSetup setup;
    const auto& [home, media, clip, ffmpeg] = setup;
    DesktopHarness harness;
    harness.tagged("setup");
    const Json imported =
        harness.call(operation("tool", {{"name", "import_video"}, {"arguments", {{"path", clip.string()}}}}))["ok"];
    harness.call(Json{{"dialogAnswer", {(media.path() / "out.mp4").string()}}});
    const Json job = harness.call(operation("exportVideo", {{"id", imported["id"]}}))["ok"];
    const std::string job_id = job["id"];
    // Cancelling answers at once with null, which does not yet mean the job has ended. The id is 4
    // after the import, the dialog answer and the export.
    EXPECT_EQ(harness.call(operation("cancelJob", {{"id", job_id}})), (Json{{"id", 4u}, {"ok", nullptr}}));
    // Waits for the final record before the second cancel; that call must meet an ended job to be
    // refused.
    const Json ended = wait_for_job_end(job_id);
    EXPECT_EQ(ended["status"], "cancelled") << ended;
    EXPECT_EQ(harness.call(operation("cancelJob", {{"id", job_id}})), (Json{{"id", 5u}, {"error", "任务已结束"}}));
    int status = -1;
    harness.finish(status);
}

}  // namespace
}  // namespace vantrel::testing
