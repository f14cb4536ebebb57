/*
 * Turns ACP updates and bare stages into events for one run, then checks three results: what the
 * front end was sent, what changed in the AgentRun, and what was stored. Updates go in through
 * describe_acp_update and bare stages through emit_agent_event, both run to their end before the
 * next line reads anything. The sink keeps the published events in order, and find_agent_run reads
 * the stored run back. The calls within a test share one run, so sequence numbers, cursors, merged
 * tool records and the reply text depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/acp_update_description.h"
#include "agent/agent_event.h"
#include "agent/agent_run_lookup.h"
#include "agent/agent_stream_store.h"
#include "base/json_fields.h"
#include "base/runtime.h"
#include "store/project_renaming_deletion.h"
#include "tests/support/child_lock.h"
#include "tests/support/agent/agent_runs.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::agent {
namespace {
namespace fs = std::filesystem;

// Gives a test its own project, sink and run, so the first published event has sequence 1 and
// cursor 1. Tests change `run` directly, for example `quiet` or `replaying`, before they describe
// an update.
class AgentEvents : public ::testing::Test {
protected:
        // Blocks until the coroutine has finished, so a test can read `run` and `sink` straight
        // after the call without polling.
        void describe(const Json& update) { block_on(describe_acp_update(run, update)); }
    void describe_all(const std::vector<Json>& updates) {
        for (const Json& update : updates) describe(update);
    }

    // The published events with "elapsedMs" set to 0, as compact JSON.
    std::vector<std::string> published() const {
        std::vector<std::string> texts;
        for (Json event : sink.payloads("agent-event")) {
            // The elapsed time differs from run to run and would break the exact text comparison.
            // Assigning to the existing key changes the value but not its place among the members.
            event["elapsedMs"] = 0u;
            texts.push_back(to_compact_json(event));
        }
        return texts;
    }

    // An event of this run: the fixed members, `members` and its cursor.
    std::string expected(std::uint64_t sequence, const char* stage, const std::string& message,
                         const std::string& members, std::uint64_t cursor) const {
        // Written as text instead of built as Json, so a comparison also checks the order of the
        // members. `message` and `members` go in unescaped and must already be valid JSON text;
        // `members` comes without a leading comma. With empty `members` the text runs straight
        // from the message to `,"cursor":1}`.
        return R"({"schemaVersion":1,"projectId":")" + project.id + R"(","requestId":"r1","sessionId":"s1","sequence":)" +
               std::to_string(sequence) + R"(,"elapsedMs":0,"stage":")" + stage + R"(","message":")" + message + "\"" +
               (members.empty() ? "" : "," + members) + R"(,"cursor":)" + std::to_string(cursor) + "}";
    }

    // Members are built from top to bottom and destroyed in reverse. `run` reads project.id, so
    // `project` has to stay above it.
    testing::TempHome home;
    testing::TestProject project = testing::write_test_project(Json::array());
    testing::FrontendEventLog sink;
    AgentRun run = testing::test_agent_run(project.id);
};

// Serves both the thought and the message chunks, which differ only in `kind`.
Json text_update(const char* kind, const std::string& text) {
    return Json{{"sessionUpdate", kind}, {"content", {{"type", "text"}, {"text", text}}}};
}

TEST_F(AgentEvents, TheFirstEventIsNumberOneAndAPayloadThatIsNoObjectAddsNothing) {
    block_on(emit_agent_event(run, "starting", "正在启动", Json(5u)));
    block_on(emit_agent_event(run, "ready", "就绪", Json{{"sequence", 99u}, {"extra", true}}));
    // The payload's 99 replaced only the published number. The run's own counter still went from 1
    // to 2, and the cursor below is 2 as well.
    EXPECT_EQ(run.sequence, 2u);
    const auto events = published();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], expected(1, "starting", "正在启动", "", 1));
    // A payload key equal to a fixed one replaces its value in place.
    EXPECT_EQ(events[1], R"({"schemaVersion":1,"projectId":")" + project.id +
                             R"(","requestId":"r1","sessionId":"s1","sequence":99,"elapsedMs":0,"stage":"ready",)"
                             R"("message":"就绪","extra":true,"cursor":2})");
}

TEST_F(AgentEvents, AQuietRunPublishesAndStoresNothing) {
    run.quiet = true;
    block_on(emit_agent_event(run, "running", "x", Json::object()));
    describe(text_update("agent_message_chunk", "hi"));
    // A quiet run uses up no sequence numbers: after a bare stage and a text chunk the counter is
    // still 0.
    EXPECT_EQ(run.sequence, 0u);
    EXPECT_TRUE(sink.events().empty());
    // Not even the folder of the stream store is created, which shows that the store was not
    // written to at all.
    EXPECT_FALSE(fs::exists(project.folder / ".vantrel" / "agent" / "ui-stream"));
}

TEST_F(AgentEvents, ToolUpdatesMergeIntoOneRecordAndAFinishedToolAnnouncesAProjectChange) {
    // Only this first update carries the title, the input and the meta name. The second brings
    // just the id and a status, so whatever else appears in the second event must come from the
    // merged record.
    const Json call = {{"sessionUpdate", "tool_call"}, {"toolCallId", "t1"}, {"title", "Read file"},
                       {"rawInput", {{"path", "a.txt"}}}, {"_meta", {{"ai.vantrel/toolName", "read_file"}}}};
    describe_all({call, Json{{"sessionUpdate", "tool_call_update"}, {"toolCallId", "t1"}, {"status", "completed"}}});
    const auto events = published();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1],
              expected(2, "running", "Read file · completed",
                       R"("toolCallId":"t1","toolStatus":"completed","toolTitle":"Read file","content":null,)"
                       R"("rawInput":{"path":"a.txt"},"rawOutput":null,"tool":{"toolCallId":"t1","title":"Read file",)"
                       R"("status":"completed","sessionUpdate":"tool_call_update","rawInput":{"path":"a.txt"},)"
                       R"("_meta":{"ai.vantrel/toolName":"read_file"},"toolName":"read_file"},)"
                       R"("acp":{"sessionUpdate":"tool_call_update","toolCallId":"t1","status":"completed"})",
                       2));
    // "project-changed" comes before the update that finished the tool, and only then.
    const auto lines = sink.lines();
    // Two agent events and one project change. The first update has no status and announces
    // nothing; the second says "completed" and does.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("agent-event "));
    EXPECT_EQ(lines[1], "project-changed {\"projectId\":\"" + project.id + "\"}");
    EXPECT_TRUE(lines[2].starts_with("agent-event "));
    // The published names are not stored back into the record.
    EXPECT_FALSE(run.tool_calls.at("t1").contains("toolName"));
    // The stored run does carry toolName, although the record in memory does not, so the name is
    // worked out for the published and stored form.
    const Json stored = MUST(find_agent_run(project.id, "r1")).value();
    EXPECT_EQ(stored["tools"]["t1"]["status"], "completed");
    EXPECT_EQ(stored["tools"]["t1"]["toolName"], "read_file");
}

TEST_F(AgentEvents, ToolNamesAndJobIds) {
    // The table fixes which source wins. An explicit name, even null, beats the meta name. A job
    // needs a text id, so the number 7 gives none. Text content that is not JSON is skipped and
    // the next item tried, which finds j-1; a structured result beats text content, so j-2 is
    // taken and j-3 ignored.
    const struct {
        const char* name;
        Json update;
        Json tool_name;
        Json job_id;  // null: none
    } cases[] = {
        {"a null name wins over the meta name",
         {{"name", nullptr}, {"_meta", {{"ai.vantrel/toolName", "export_video"}}}}, nullptr, nullptr},
        {"a job described in text content",
         {{"name", "export_video"},
          {"rawOutput", {{"content", {{{"type", "text"}, {"text", "not json"}},
                                      {{"type", "text"}, {"text", R"({"kind":"export","status":"running","id":"j-1"})"}}}}}}},
         "export_video", "j-1"},
        {"a numeric id is no job",
         {{"rawOutput", {{"content", {{{"type", "text"}, {"text", R"({"kind":"export","status":"running","id":7})"}}}}}}},
         nullptr, nullptr},
        {"a structured result comes first",
         {{"rawOutput", {{"structuredContent", {{"result", {{"kind", "k"}, {"status", "done"}, {"id", "j-2"}}}}},
                         {"content", {{{"type", "text"}, {"text", R"({"kind":"k","status":"s","id":"j-3"})"}}}}}}},
         nullptr, "j-2"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json update = c.update;
        update["sessionUpdate"] = "tool_call";
        // The rows share one run, and updates with the same toolCallId merge. A fresh id per row,
        // t1, t2 and so on, keeps the name or output of one row out of the next.
        update["toolCallId"] = "t" + std::to_string(++n);
        // Without this, at(0) below would read the first row's event again for the later rows.
        sink.clear();
        describe(update);
        const Json tool = sink.payloads("agent-event").at(0)["tool"];
        EXPECT_EQ(tool["toolName"], c.tool_name);
        EXPECT_EQ(member_or_null(tool, "jobId"), c.job_id);
        // member_or_null gives null both for a missing key and for a null value. This check tells
        // them apart: without a job the key must be absent.
        EXPECT_EQ(tool.contains("jobId"), !c.job_id.is_null());
    }
}

TEST_F(AgentEvents, TextChunksAccumulateAndTheShortenedSkillsNoticeIsDropped) {
    // The notice is dropped only when the chunk begins with it. The second copy starts with a
    // space, so it counts as ordinary reply text and stays.
    describe_all({text_update("agent_thought_chunk", "Let me see."), text_update("agent_message_chunk", "Warning: Skill descriptions were shortened"),
              text_update("agent_message_chunk", " Warning: Skill descriptions were shortened"), text_update("agent_message_chunk", "Done."),
              Json{{"sessionUpdate", "agent_thought_chunk"}, {"content", {{"type", "image"}}}},
              Json{{"sessionUpdate", "agent_message_chunk"}, {"content", {{"type", "image"}, {"data", "…"}}}}});
    const auto events = published();
    // Six updates give four events: the first notice and the thought holding an image publish
    // nothing. Left are the thought, the notice with a space, "Done." and the message image.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], expected(1, "thought", "正在思考",
                                  R"("preview":"Let me see.","delta":"Let me see.","acp":{"sessionUpdate":"agent_thought_chunk",)"
                                  R"("content":{"type":"text","text":"Let me see."}},"content":{"type":"text","text":"Let me see."})",
                                  1));
    // `preview` holds the whole reply so far, here two chunks joined, while `delta` holds just the
    // new chunk.
    EXPECT_EQ(sink.payloads("agent-event")[2]["preview"], " Warning: Skill descriptions were shortenedDone.");
    EXPECT_EQ(sink.payloads("agent-event")[3]["message"], "收到媒体内容");
    EXPECT_EQ(run.thought, "Let me see.");
    // The image was announced with a message of its own but added nothing to the reply.
    EXPECT_EQ(run.reply, " Warning: Skill descriptions were shortenedDone.");
    // The stored text is the reply alone, without the thoughts.
    EXPECT_EQ(MUST(find_agent_run(project.id, "r1")).value()["text"], " Warning: Skill descriptions were shortenedDone.");
}

TEST_F(AgentEvents, AReplyStopsGrowingPastItsCapWhileDeltasGoOn) {
    describe_all({text_update("agent_message_chunk", std::string(kMaxReplyBytes, 'a')), text_update("agent_message_chunk", "b"),
              text_update("agent_message_chunk", "c")});
    // The length is tested before a chunk is added, not after. The first chunk fills the reply to
    // exactly the cap, "b" is still taken and makes it one byte longer, and "c" is then left out.
    // The reply can therefore pass the cap by the last chunk taken.
    EXPECT_EQ(run.reply.size(), kMaxReplyBytes + 1);
    EXPECT_EQ(sink.payloads("agent-event")[2]["delta"], "c");
}

TEST_F(AgentEvents, SessionFailureDiagnostics) {
    // Wraps a failure in the nested _meta path where the diagnostic is looked up. A null failure
    // keeps the path and puts null at its end.
    const auto info = [](Json failure) {
        return Json{{"sessionUpdate", "session_info_update"},
                    {"_meta", {{"jetbrains", {{"air", {{"sessionFailure", std::move(failure)}}}}}}}};
    };
    describe(info({{"severity", "error"}, {"title", "Quota exceeded"}}));
    EXPECT_EQ(run.session_failure, "Quota exceeded");
    // A warning is published as a diagnostic but leaves the earlier error in place.
    describe(info({{"severity", "warning"}, {"title", "Slow"}}));
    EXPECT_EQ(run.session_failure, "Quota exceeded");
    // An error without a title clears the remembered failure instead of keeping the old text.
    describe(info({{"severity", "error"}}));
    EXPECT_EQ(run.session_failure, std::nullopt);
    // Set by hand because the step before has already cleared it; otherwise the null failure below
    // would have nothing to clear.
    run.session_failure = "again";
    describe(info(nullptr));
    EXPECT_EQ(run.session_failure, std::nullopt);
    // With no _meta at all, the update gets the general status message instead of the diagnostic
    // one.
    describe(Json{{"sessionUpdate", "session_info_update"}, {"title", "t"}});
    const auto events = sink.payloads("agent-event");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1]["message"], "收到 Agent 诊断");
    EXPECT_EQ(to_compact_json(events[1]["diagnostic"]), R"({"severity":"warning","title":"Slow"})");
    EXPECT_EQ(events[3]["diagnostic"], nullptr);
    EXPECT_EQ(events[4]["message"], "更新 Agent 状态");
}

TEST_F(AgentEvents, OtherKindsOfUpdate) {
    describe_all({Json{{"sessionUpdate", "plan"}, {"entries", {{{"content", "cut"}}}}},
              Json{{"sessionUpdate", "config_option_update"}, {"configOptions", Json::array()}},
              Json{{"sessionUpdate", 3u}}, Json{{"sessionUpdate", "tool_call"}, {"title", "no id"}}});
    const auto events = published();
    ASSERT_EQ(events.size(), 3u);  // a tool update without an id publishes nothing
    EXPECT_EQ(events[0], expected(1, "running", "更新执行计划",
                                  R"("plan":[{"content":"cut"}],"acp":{"sessionUpdate":"plan","entries":[{"content":"cut"}]})", 1));
    EXPECT_EQ(events[1], expected(2, "running", "更新 Agent 配置",
                                  R"("configOptions":[],"acp":{"sessionUpdate":"config_option_update","configOptions":[]})", 2));
    // A kind that is a number, not text, is treated like an unknown kind: general message, and the
    // raw update kept under "acp".
    EXPECT_EQ(events[2], expected(3, "running", "更新 Agent 状态", R"("acp":{"sessionUpdate":3})", 3));
}

TEST_F(AgentEvents, WhileReplayingUpdatesAreHistoryOnly) {
    // The same update outside a replay would create a tool record and announce a project change,
    // since its status is "completed". During a replay it does neither and goes out under the
    // stage "history".
    run.replaying = true;
    describe(Json{{"sessionUpdate", "tool_call"}, {"toolCallId", "t1"}, {"status", "completed"}});
    EXPECT_TRUE(run.tool_calls.empty());
    EXPECT_TRUE(sink.payloads("project-changed").empty());
    EXPECT_EQ(published().at(0), expected(1, "history", "正在恢复历史消息",
                                          R"("replay":true,"acp":{"sessionUpdate":"tool_call","toolCallId":"t1","status":"completed"})",
                                          1));
}

TEST_F(AgentEvents, EventsOfADeletedProjectStillReachTheFrontEndWithTheStoreError) {
    MUST(store::delete_project(project.id, 1));
    block_on(emit_agent_event(run, "running", "x", Json::object()));
    // The event is still sent when storing it fails. The store's error takes the place of the
    // cursor, as there is no stored position to point at.
    const Json event = sink.payloads("agent-event").at(0);
    EXPECT_EQ(event["streamError"], "项目已删除");
    EXPECT_FALSE(event.contains("cursor"));
}

TEST_F(AgentEvents, WithAnotherOwnerEveryEventCarriesTheOwnerMessage) {
    const fs::path folder = project.folder / ".vantrel" / "agent" / "ui-stream";
    // Made by hand because no event has been emitted yet, and the lock file needs its folder.
    // `owner` then holds the lock until the end of the test.
    fs::create_directories(folder);
    testing::LockHeldByOtherProcess owner(folder / "owner.lock");
    describe_all({text_update("agent_message_chunk", "a"), text_update("agent_message_chunk", "b")});
    const auto events = sink.payloads("agent-event");
    ASSERT_EQ(events.size(), 2u);
    for (const Json& event : events) EXPECT_EQ(event["streamError"], kOwnerBusyMessage);
    // The run keeps counting although neither event was stored, so the front end can still put
    // them in order.
    EXPECT_EQ(events[1]["sequence"], 2u);
}

}  // namespace
}  // namespace vantrel::agent
