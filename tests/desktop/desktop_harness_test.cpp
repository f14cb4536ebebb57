#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "base/files.h"
#include "media/helper_programs.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/scripted_ffmpeg.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

class Harness {
public:
    Harness() : program_({}, kDesktopHarnessProgram) {}

    void send(const Json& request) { program_.send(to_compact_json(request)); }
    void send_text(const std::string& line) { program_.send(line); }

    // The next line that `wanted` accepts; the lines before it are kept.
    Json next(const std::function<bool(const Json&)>& wanted) {
        for (;;) {
            const std::optional<std::string> line = program_.read_line();
            if (!line) {
                ADD_FAILURE() << "the harness ended first";
                return nullptr;
            }
            Json parsed = MUST(parse_json(*line));
            seen_.push_back(parsed);
            if (wanted(parsed)) return parsed;
        }
    }
    // Answers come as calls complete, not in request order.
    Json answer(std::uint64_t id) {
        auto is_answer = [id](const Json& line) { return line.contains("id") && line["id"] == id; };
        for (const Json& line : seen_)
            if (is_answer(line)) return line;
        return next(is_answer);
    }
    Json tagged(const std::string& tag) {
        return next([&tag](const Json& line) { return line.contains(tag); });
    }

    // The first line read so far that carries `tag`.
    Json seen(const std::string& tag) const {
        for (const Json& line : seen_)
            if (line.contains(tag)) return line;
        return nullptr;
    }

    // Reads to the end; every line the harness printed, in order.
    std::vector<Json> finish(int& status, bool close_input = true) {
        const Finished finished = program_.finish(close_input);
        status = finished.status;
        std::istringstream rest(finished.out);
        for (std::string line; std::getline(rest, line);) seen_.push_back(MUST(parse_json(line)));
        return seen_;
    }

private:
    SpawnedProgram program_;
    std::vector<Json> seen_;
};

TEST(DesktopHarness, RequestsAreAnsweredByIdAfterSetup) {
    TempHome home;
    Harness harness;
    EXPECT_EQ(harness.tagged("setup")["setup"], (Json{{"ok", true}}));
    // Setup installs the menu before it reports.
    EXPECT_EQ(harness.seen("menu")["menu"][0]["items"][1]["id"], "check-update");
    harness.send_text(R"({"operation":"Bootstrap","args":{}})");
    harness.send_text(R"({"command":"native_call","args":{"operation":"refresh"}})");
    harness.send_text(R"({"command":"nope","args":{}})");
    harness.send_text(R"({"menu":"about"})");
    harness.send_text(R"({"menu":"quit"})");
    harness.send_text("not json");
    std::map<std::uint64_t, Json> answers;
    for (std::uint64_t id = 1; id <= 6; ++id) answers[id] = harness.answer(id);
    EXPECT_EQ(answers[1]["error"], "未知操作 Bootstrap");
    EXPECT_EQ(answers[2]["error"], "command native_call: missing required key args");
    EXPECT_EQ(answers[3]["error"], "command nope not found");
    EXPECT_TRUE(answers[4].contains("ok"));
    EXPECT_TRUE(answers[6].contains("error"));
    int status = -1;
    std::vector<Json> events;
    for (const Json& line : harness.finish(status))
        if (line.contains("event")) events.push_back(line["event"]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(events, std::vector<Json>{Json({{"name", "show-about"}, {"payload", nullptr}})});
}

TEST(DesktopHarness, AnUncreatableDataDirectoryEndsTheStart) {
    TempHome home;
    write_text(home.root() / "file", "");
    const ScopedEnv below_a_file("VANTREL_HOME", (home.root() / "file" / "data").string());
    Harness harness;
    int status = -1;
    const std::vector<Json> lines = harness.finish(status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (Json{{"setup", {{"error", "无法创建 Vantrel 数据目录"}}}}));
}

// FFmpeg itself, reading its input in real time when it exports, so that
// the export outlasts the test's steps.
std::string real_time_export_body(const fs::path& ffmpeg) {
    const std::string real = "'" + ffmpeg.string() + "'";
    return "case \"$*\" in *-progress*) exec " + real + " -re \"$@\";; *) exec " + real + " \"$@\";; esac";
}

TEST(DesktopHarness, DestroyingTheWindowCancelsAgentsThenJobsAndEndsTheProcess) {
    TempHome home;
    TempDir media;
    const fs::path clip = make_video_clip(media.path() / "clip.mp4", {.seconds = 20.0});
    const fs::path tools = media.path() / "tools";
    fs::create_directories(tools);
    const std::optional<fs::path> real_ffmpeg = media::find_executable("ffmpeg");
    ASSERT_TRUE(real_ffmpeg);
    ScriptedFfmpeg ffmpeg(tools, real_time_export_body(*real_ffmpeg));

    Harness harness;
    harness.tagged("setup");
    harness.send(
        Json{{"operation", "tool"}, {"args", {{"name", "import_video"}, {"arguments", {{"path", clip.string()}}}}}});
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
        return line.contains("event") && line["event"]["name"] == "job-progress" &&
               line["event"]["payload"]["progress"].is_number_float();
    });

    harness.send(Json{{"windowEvent", "destroyed"}, {"window", "main"}});
    int status = -1;
    const std::vector<Json> lines = harness.finish(status, false);
    EXPECT_EQ(status, 0);
    std::optional<Json> agent_cancel;
    for (const Json& line : lines)
        if (line.contains("agentCancel")) agent_cancel = line["agentCancel"];
    ASSERT_TRUE(agent_cancel) << "the agents were not told to cancel";
    EXPECT_EQ((*agent_cancel)["cancelMarkers"], Json::array()) << "the agents come before the jobs";
    const Json job = MUST(read_json_file(home.data_dir() / "jobs" / (job_id + ".json")));
    EXPECT_EQ(job["status"], "cancelled") << job;
    EXPECT_FALSE(ffmpeg.pids().empty());
    EXPECT_TRUE(poll_until([&] { return ffmpeg.all_gone(); }, std::chrono::seconds(5)))
        << "an FFmpeg outlived the window";
}

}  // namespace
}  // namespace vantrel::testing
