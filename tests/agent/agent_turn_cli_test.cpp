// `vantrel agent <agent> <project> <message>` as a user runs it, with the
// fake agent as the Claude adapter editing through the program's own MCP
// server.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "agent/acp_connection.h"
#include "agent/agent_prompt.h"
#include "base/json.h"
#include "store/agent_workspace.h"
#include "store/project_document.h"
#include "tests/support/agent/fake_acp_agent.h"
#include "tests/support/built_programs.h"
#include "tests/support/child_processes.h"
#include "tests/support/imported_clip.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/small_file_system.h"
#include "tests/support/spawned_program.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {

using namespace std::chrono_literals;

// The parameters of an ACP session update that carries one piece of the agent's reply. Several of
// them in a turn are joined into its text.
Json command_reply_chunk(const std::string& text) {
    return Json{{"update", {{"sessionUpdate", "agent_message_chunk"}, {"content", {{"type", "text"}, {"text", text}}}}}};
}

// Sets up an imported clip and a scripted agent, lets a test run the real program as a child
// process, and afterwards reads the project and the conversation from disk. No state is shared in
// memory with the program under test.
class AgentTurnCommand : public ::testing::Test {
protected:
    // The steps are what the fake agent does, in order, on receiving a prompt. Call it before the
    // program is started.
    void play(const Json& prompt_steps) { fake.play(Json{{"session/prompt", prompt_steps}}); }

    Json document() const { return MUST(store::read_project_document(project)); }
    std::filesystem::path workspace() const { return MUST(store::agent_workspace_dir(project)); }

    // The conversation's appended records, in order.
    std::vector<Json> stream_records() const {
        // Reads the file anew on each call, one JSON record per line. The tests call it after the
        // program has exited, so no line is half written.
        std::vector<Json> records;
        std::istringstream lines(testing::read_text(workspace() / "ui-stream" / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) records.push_back(MUST(parse_json(line)));
        return records;
    }
    std::vector<Json> payloads_of(const std::string& type) const {
        std::vector<Json> found;
        for (const Json& record : stream_records())
            if (record["type"] == type) found.push_back(record["payload"]);
        return found;
    }

    testing::FakeClaudeHome fake;
    // This and log_path refer into fake, which therefore has to be declared first. The project
    // comes last because importing its clip needs the home.
    testing::TempHome& home = fake.home;
    const std::filesystem::path& log_path = fake.log_path;
    std::string project = testing::import_clip(testing::make_video_clip(home.root() / "talk.mp4"));
};

TEST_F(AgentTurnCommand, TheAgentEditsThroughItsToolServerAndTheEditCanBeUndone) {
    const Json before = document();
    // Built from the document as it is before the run: the tool call names the revision it
    // expects, so the script is valid only while nothing else changes the project.
    const Json split = {{"projectId", project},
                        {"expectedRevision", before["revision"]},
                        {"clipId", before["timeline"]["clips"][0]["id"]},
                        {"at", 1.0}};
    play(Json::array({{{"mcpTool", "split_clip"}, {"arguments", split}, {"toolCallId", "split-1"}}, command_reply_chunk("done")}));

    const testing::Finished finished = testing::run_program({"agent", "claude", project, "cut the silence"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, "{\"kind\":\"message\",\"summary\":\"done\"}\n");
    EXPECT_EQ(finished.err, "");

    const Json edited = document();
    EXPECT_GT(edited["revision"].get<std::uint64_t>(), before["revision"].get<std::uint64_t>());
    EXPECT_EQ(edited["timeline"]["clips"].size(), 2u);
    // The undo expects the revision left by the agent's edit, not the one from before the run.
    const Json undo = {{"projectId", project}, {"expectedRevision", edited["revision"]}};
    ASSERT_EQ(testing::run_program({"tool", "undo", to_compact_json(undo)}).status, 0);
    EXPECT_EQ(to_compact_json(document()["timeline"]), to_compact_json(before["timeline"]));

    const auto prompts = testing::read_fake_acp_log(log_path).with_method("session/prompt");
    ASSERT_EQ(prompts.size(), 1u);
    const std::string text = prompts[0]["params"]["prompt"][0]["text"];
    // The prompt opens with the program's own instructions and closes with the user's words, so
    // both ends are checked and what lies between is left free.
    EXPECT_TRUE(text.starts_with(kInstructionsNotice)) << text;
    EXPECT_TRUE(text.ends_with("Current user request: cut the silence")) << text;

    const std::vector<Json> events = payloads_of("agent");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["stage"], "starting");
    EXPECT_EQ(events.back()["stage"], "complete");
    EXPECT_EQ(events.back()["message"], "本轮完成，项目已刷新");
    // The same tool call may be reported several times with different statuses, so one completed
    // report anywhere among the events is enough.
    bool tool_completed = false;
    for (const Json& event : events)
        if (event.contains("tool") && event["tool"]["toolCallId"] == "split-1" && event["tool"]["status"] == "completed")
            tool_completed = true;
    EXPECT_TRUE(tool_completed);
    EXPECT_FALSE(std::filesystem::exists(workspace() / "active-request-id"));
}

TEST_F(AgentTurnCommand, AJobTheAgentStartsBelongsToItsRequestAndReachesTheConversation) {
    const std::string output = (home.root() / "cut.mp4").string();
    const Json arguments = {{"projectId", project}, {"outputPath", output}};
    play(Json::array({{{"mcpTool", "start_export"}, {"arguments", arguments}, {"followJob", "get_export"}},
                      command_reply_chunk("exported")}));

    const testing::Finished finished = testing::run_program({"agent", "claude", project, "export it"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, "{\"kind\":\"message\",\"summary\":\"exported\"}\n");
    EXPECT_TRUE(std::filesystem::exists(output));

    // The id is made during the run and not known beforehand, so it is read from the first agent
    // event and then expected on the job events.
    const std::string request_id = payloads_of("agent").at(0)["requestId"];
    const std::vector<Json> jobs = payloads_of("job");
    ASSERT_FALSE(jobs.empty());
    // One export reports its progress through several events. They must all name the same job, and
    // the last must say it is done.
    for (const Json& job : jobs) {
        EXPECT_EQ(job["requestId"], request_id);
        EXPECT_EQ(job["id"], jobs.front()["id"]);
    }
    EXPECT_EQ(jobs.back()["status"], "done");
}

TEST_F(AgentTurnCommand, AReplyTheFullStoreCouldNotKeepEndsTheTurnAsAFailureThatSaysSo) {
    const std::filesystem::path stream = workspace() / "ui-stream";
    std::string why;
    // Mounted over the stream folder before the program runs, so that its store is opened on the
    // small disk. Where mounting is not possible, the test is skipped with the reason.
    const auto disk = testing::SmallFileSystem::mount(stream, 1 << 20, why);
    if (!disk) GTEST_SKIP() << why;
    // Room for the small events of the turn, none for those that carry the
    // long reply.
    disk->fill(32 * 1024);
    // Each event of the reply carries its text three times over.
    const std::string long_part(40 * 1024, 'x');
    // "start " fits on the disk. A single long part is 40 KiB, more than the 32 KiB given to fill
    // even before it is carried three times, which makes 120 KiB.
    play(Json::array({command_reply_chunk("start "), command_reply_chunk(long_part), command_reply_chunk(long_part)}));

    const testing::Finished finished = testing::run_program({"agent", "claude", project, "write a lot"});
    // The agent itself finished its reply, yet the run must fail: nothing on standard output, and
    // the reason as one JSON line on standard error.
    EXPECT_EQ(finished.status, 1) << finished.err;
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err, "{\"error\":\"本轮回复未能完整保存：No space left on device\"}\n");

    // The snapshot command is a new process on the same stream, so it gets free space first and
    // its outcome depends only on what the failed turn left behind.
    disk->make_room();
    const testing::Finished snapshot = testing::run_program({"agent", "snapshot", project});
    ASSERT_EQ(snapshot.status, 0) << snapshot.err;
    const Json runs = MUST(parse_json(snapshot.out))["snapshot"]["runs"];
    ASSERT_EQ(runs.size(), 1u) << runs;
    EXPECT_EQ(runs[0]["status"], "error");
    EXPECT_EQ(runs[0]["message"], "本轮回复未能完整保存：No space left on device");
    EXPECT_EQ(runs[0]["text"], "start ") << "only what was stored, and not called complete";
}

// No process an agent started outlives the run, however it ends: neither a
// helper it started in its group nor, when the agent is a wrapper that dies
// before it, the agent below the wrapper (which ignores SIGTERM).
enum class RunEnd { finished, interrupted, killed };

// The name becomes the suffix of the test's name, so GoogleTest requires it to be unique and made
// of letters, digits or underscores.
struct LeftoverCase {
    const char* name;
    bool wrapper;
    RunEnd end;
};

// Only AgentTurnCommand brings in a test base. WithParamInterface merely adds GetParam, so the two
// can be combined.
class AgentProcessesAfterTheRun : public AgentTurnCommand, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(AgentProcessesAfterTheRun, NoneIsLeft) {
    const LeftoverCase& c = GetParam();
    // The sleep keeps the turn open for a minute, so the signal arrives in the middle of it and
    // the agent cannot end by itself within the time limits below.
    const Json working = Json::array({command_reply_chunk("working"), {{"sleepMs", 60'000}}});
    // The helper would sleep for an hour, far beyond every wait in this test. If it is gone, it
    // was stopped and did not simply finish.
    Json scenario = {{"session/prompt", c.end == RunEnd::finished ? Json::array({command_reply_chunk("done")}) : working},
                     {"helper", Json::array({"sleep", "3600"})}};
    if (c.wrapper) scenario["wrapper"] = true;
    fake.play(scenario);

    testing::Finished finished;
    if (c.end == RunEnd::finished) {
        finished = testing::run_program({"agent", "claude", project, "go"});
        EXPECT_EQ(finished.status, 0) << finished.err;
        EXPECT_EQ(finished.out, "{\"kind\":\"message\",\"summary\":\"done\"}\n");
    } else {
        testing::SpawnedProgram run({"agent", "claude", project, "go"});
        // The log may not exist yet, so that is tested first. A signal sent before the prompt
        // arrived would hit the start-up and not a running turn.
        ASSERT_TRUE(testing::poll_until([&] {
            return std::filesystem::exists(log_path) &&
                   !testing::read_fake_acp_log(log_path).with_method("session/prompt").empty();
        }));
        const auto stopped = std::chrono::steady_clock::now();
        run.signal(c.end == RunEnd::interrupted ? SIGINT : SIGKILL);
        finished = run.finish(false);
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, 5s) << "a safety net; the stop takes its 500 ms grace";
    }
    if (c.end == RunEnd::interrupted) {
        // 130 is 128 plus SIGINT, which is 2. The program handles the interrupt itself: it cancels
        // the session once, reports the stop and removes the request id file.
        EXPECT_EQ(finished.status, 130);
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(finished.err, "{\"error\":\"" + std::string(kAgentStoppedMessage) + "\"}\n");
        EXPECT_EQ(testing::read_fake_acp_log(log_path).with_method("session/cancel").size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(workspace() / "active-request-id"));
    }
    // SIGKILL cannot be caught, so the program has no chance to report or tidy up, and only its
    // status is checked, 128 + 9 = 137. The process checks below still apply in full.
    if (c.end == RunEnd::killed) EXPECT_EQ(finished.status, 128 + SIGKILL);

    const testing::FakeAcpLog log = testing::read_fake_acp_log(log_path);
    ASSERT_EQ(log.spawned.size(), 1u);
    // A wrapper logs a start as well as the agent below it, which makes two starts for one spawned
    // command.
    ASSERT_EQ(log.starts.size(), c.wrapper ? 2u : 1u);
    // The first process started leads its group, so its pid is also the group's id. With a
    // wrapper, the group keeps that id even after the wrapper has died.
    const pid_t group = log.starts[0]["pid"].get<pid_t>();
    // Polled because a process may disappear slightly after the program has exited.
    EXPECT_TRUE(testing::poll_until([&] { return testing::running_group_members(group).empty(); }, 10s))
        << "the agent's group outlived the run";
    // The logged processes are checked by pid as well, since one that had moved to another group
    // would not show up among the members above.
    for (const pid_t pid : log.processes())
        EXPECT_TRUE(testing::poll_until([&] { return !testing::process_running(pid); }, 10s)) << "left running: " << pid;
}

// Each of the three ends runs with and without a wrapper, six cases in all.
INSTANTIATE_TEST_SUITE_P(
    Ends, AgentProcessesAfterTheRun,
    ::testing::Values(LeftoverCase{"finished", false, RunEnd::finished}, LeftoverCase{"finishedWrapper", true, RunEnd::finished},
                      LeftoverCase{"interrupted", false, RunEnd::interrupted},
                      LeftoverCase{"interruptedWrapper", true, RunEnd::interrupted},
                      LeftoverCase{"killed", false, RunEnd::killed}, LeftoverCase{"killedWrapper", true, RunEnd::killed}),
    [](const ::testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::agent
