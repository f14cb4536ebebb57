/*
 * Feeds lists of stream events to apply_agent_stream_event and checks the State they build up:
 * runs, messages, tools, permissions and jobs. Each row of kCases pairs a function that makes
 * events with one that checks the result, and applied() folds the events into an empty State
 * between the two. No process, file or clock is involved, so the events and their order alone
 * decide the outcome. Many checks compare compact JSON text, which makes the order of members part
 * of what is expected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agent/apply_stream_event.h"
#include "base/json.h"

namespace vantrel::agent {
namespace {

// The cursor of 0 is a placeholder: applied() numbers the events when it replays them.
Json event(std::string type, Json payload) {
    return Json{{"schemaVersion", 1u}, {"cursor", 0u}, {"type", std::move(type)}, {"payload", std::move(payload)}};
}

// Most cases follow a single run, so a missing request id becomes "r1". An id that is present is
// left alone even if it is not text, which the last case relies on.
Json agent(Json payload) {
    if (!payload.contains("requestId")) payload["requestId"] = "r1";
    return event("agent", std::move(payload));
}

Json identified_text_update(const char* kind, const char* message_id, const char* text) {
    return Json{{"sessionUpdate", kind}, {"messageId", message_id}, {"content", {{"type", "text"}, {"text", text}}}};
}

// The call id sits beside the tool record and not in it, so a record that is not an object can
// still be filed under its id.
Json tool_event(const char* id, Json tool) { return agent({{"stage", "running"}, {"toolCallId", id}, {"tool", tool}}); }

// A job whose creation time grows with n: 3 gives 00:00:03, 258 gives 00:04:18 and 300 gives
// 00:05:00. The fields have fixed width, so comparing them as text orders them by time as long as
// n stays below 3,600.
Json finished_job(int n, const char* status = "done") {
    char created[64];
    std::snprintf(created, sizeof created, "2026-01-01T00:%02d:%02d.000Z", n / 60 % 60, n % 60);
    return Json{{"id", "job-" + std::to_string(n)}, {"projectId", "p"}, {"status", status}, {"createdAt", created}};
}

State applied(const std::vector<Json>& events) {
    State state;
    std::uint64_t cursor = 0;
    // Copies each event, because the cursor is written into it and the caller's list is const.
    for (Json e : events) {
        // Incremented first, so the events are numbered from 1 and the final cursor equals the
        // number of events.
        e["cursor"] = ++cursor;
        apply_agent_stream_event(state, e);
    }
    return state;
}

// Returns a reference into the given state, so the state must outlive it. An index that is out of
// range throws instead of reading past the end.
const Json& run(const State& state, std::size_t index = 0) { return state.runs.at(index); }

// The events come from a function, so they are built when the row runs and not while the global
// table is being initialised.
struct ApplyCase {
    const char* name;
    std::function<std::vector<Json>()> events;
    std::function<void(const State&)> check;
};

// Fills the run list to its limit of twelve, each run with one replayed history entry, so that the
// next request has both something to evict and something to clear.
std::vector<Json> twelve_runs_with_history() {
    std::vector<Json> events;
    for (int i = 1; i <= 12; ++i) {
        events.push_back(agent({{"requestId", "r" + std::to_string(i)}, {"stage", "history"}, {"replay", true},
                                {"acp", {{"sessionUpdate", "user_message_chunk"}}}}));
    }
    return events;
}

// The limit is tested against the length before a delta is added: at 511,999 bytes "b" still goes
// in and makes 512,000, and only then is "c" refused.
std::vector<Json> text_at_limit_then_two_deltas() {
    return {agent({{"stage", "reply"}, {"delta", std::string(kMaxRunTextBytes, 'a')}}),
            agent({{"stage", "reply"}, {"delta", "b"}}),   // text exactly 511,999 bytes: appended
            agent({{"stage", "reply"}, {"delta", "c"}})};  // now 512,000: refused
}

std::vector<Json> jobs_then_one_more() {
    std::vector<Json> events;
    // The three oldest records are running and may never be evicted.
    for (int n = 0; n < 3; ++n) events.push_back(event("job", finished_job(n, "running")));
    // Jobs 3 to 258 are 256 finished records, exactly as many as are kept. Each of the two events
    // after them therefore forces one eviction.
    for (int n = 3; n < 259; ++n) events.push_back(event("job", finished_job(n)));
    events.push_back(event("job", Json{{"id", "job-odd"}, {"status", 3u}, {"createdAt", 5u}}));  // counts as finished
    events.push_back(event("job", finished_job(300)));
    return events;
}

// Every row starts from an empty State, so rows don't depend on each other and can be added or
// moved freely.
const std::vector<ApplyCase> kCases = {
    {"a run is created with its first six members",
     [] { return std::vector{agent({{"sequence", 1u}, {"stage", "starting"}, {"sessionId", nullptr}})}; },
     [](const State& s) {
         // The six members from requestId to text come first, then those the event itself sets.
         // The null sessionId leaves no member behind, while message is present as null.
         EXPECT_EQ(to_compact_json(s.runs), R"([{"requestId":"r1","status":"running","messages":[],"tools":{},)"
                                            R"("history":[],"text":"","lastSequence":1,"stage":"starting",)"
                                            R"("message":null}])");
     }},
    {"members set later go to the end, existing ones keep their place",
     [] {
         // The second event brings sequence 2, but the last has none, so lastSequence ends as
         // null. The session id, prompt and plan survive later events that lack them, and stage
         // and message change in place.
         return std::vector{agent({{"stage", "ready"}, {"sessionId", "s1"}}),
                            agent({{"sequence", 2u}, {"prompt", "hi"}, {"plan", {{"entries", Json::array()}}}}),
                            agent({{"stage", "complete"}, {"stopReason", "end_turn"}, {"message", "done"}})};
     },
     [](const State& s) {
         EXPECT_EQ(to_compact_json(run(s)),
                   R"({"requestId":"r1","status":"complete","messages":[],"tools":{},"history":[],"text":"",)"
                   R"("lastSequence":null,"sessionId":"s1","stage":"complete","message":"done","prompt":"hi",)"
                   R"("plan":{"entries":[]},"stopReason":"end_turn"})");
     }},
    {"the 13th request removes the oldest run and empties the others' history",
     [] {
         auto events = twelve_runs_with_history();
         // r13 would be a thirteenth run, so r1 goes. The new request also clears the history of
         // the runs that stay.
         events.push_back(agent({{"requestId", "r13"}, {"stage", "starting"}}));
         return events;
     },
     [](const State& s) {
         ASSERT_EQ(s.runs.size(), 12u);
         EXPECT_EQ(run(s, 0)["requestId"], "r2");
         EXPECT_EQ(run(s, 11)["requestId"], "r13");
         for (const Json& r : s.runs) EXPECT_EQ(r["history"], Json::array()) << r["requestId"];
     }},
    {"a replayed update goes to the history only",
     [] {
         // The first event carries a delta and a call id as well, to show that a replay touches
         // neither text nor tools. resetHistory then drops its entry, leaving only the later plan.
         return std::vector{agent({{"stage", "history"}, {"replay", true}, {"delta", "x"}, {"toolCallId", "t1"},
                                   {"acp", identified_text_update("agent_message_chunk", "m1", "old")}}),
                            agent({{"resetHistory", true}, {"stage", "ready"}}),
                            agent({{"stage", "history"}, {"replay", true}, {"acp", {{"sessionUpdate", "plan"}}}})};
     },
     [](const State& s) {
         EXPECT_EQ(to_compact_json(run(s)["history"]), R"([{"sessionUpdate":"plan"}])");
         EXPECT_EQ(run(s)["messages"], Json::array());
         EXPECT_EQ(run(s)["tools"], Json::object());
         EXPECT_EQ(run(s)["text"], "");
         EXPECT_FALSE(run(s).contains("agentState"));
     }},
    {"two chunks of one message merge; another message starts a new entry",
     [] {
         // Chunks merge when both message id and kind match: "Hel" and "lo" become "Hello". The
         // last chunk shares the id m2 but comes from the user, so it starts a third entry.
         return std::vector{agent({{"stage", "reply"}, {"acp", identified_text_update("agent_message_chunk", "m1", "Hel")}}),
                            agent({{"stage", "reply"}, {"acp", identified_text_update("agent_message_chunk", "m1", "lo")}}),
                            agent({{"stage", "reply"}, {"acp", identified_text_update("agent_message_chunk", "m2", "!")}}),
                            agent({{"stage", "reply"}, {"acp", identified_text_update("user_message_chunk", "m2", "?")}})};
     },
     [](const State& s) {
         const Json& messages = run(s)["messages"];
         ASSERT_EQ(messages.size(), 3u);
         EXPECT_EQ(messages[0]["content"]["text"], "Hello");
         EXPECT_EQ(messages[1]["content"]["text"], "!");
         EXPECT_EQ(messages[2]["sessionUpdate"], "user_message_chunk");
         EXPECT_FALSE(run(s).contains("agentState"));
     }},
    {"a thought chunk leaves messages, agentState and text alone; a reply delta is the text",
     [] {
         // Only a delta with stage "reply" adds to the text. The deltas of the thought and of the
         // "running" event are dropped, which leaves "Answer".
         return std::vector{
             agent({{"stage", "thought"}, {"delta", "pondering"}, {"acp", identified_text_update("agent_thought_chunk", "m1", "pondering")}}),
             agent({{"stage", "reply"}, {"delta", "Answer"}, {"acp", identified_text_update("agent_message_chunk", "m2", "Answer")}}),
             agent({{"stage", "running"}, {"delta", "not a reply"}})};
     },
     [](const State& s) {
         EXPECT_EQ(run(s)["text"], "Answer");
         ASSERT_EQ(run(s)["messages"].size(), 1u);
         EXPECT_EQ(run(s)["messages"][0]["messageId"], "m2");
         EXPECT_FALSE(run(s).contains("agentState"));
     }},
    {"other updates are kept by kind in agentState",
     [] {
         // The second plan replaces the first under the same key, so n is 2. The tool_call update
         // gets no entry, as calls are recorded among the tools.
         return std::vector{agent({{"stage", "running"}, {"acp", {{"sessionUpdate", "plan"}, {"n", 1u}}}}),
                            agent({{"stage", "running"}, {"acp", {{"sessionUpdate", "plan"}, {"n", 2u}}}}),
                            agent({{"stage", "running"}, {"acp", {{"sessionUpdate", "tool_call"}}}})};
     },
     [](const State& s) { EXPECT_EQ(to_compact_json(run(s)["agentState"]), R"({"plan":{"sessionUpdate":"plan","n":2}})"); }},
    {"tool records merge the non-null members and mark the call once in the messages",
     [] {
         // The null title keeps "Read", the status is overwritten in place and rawOutput is
         // appended. A record that is not an object adds nothing, but t2 still gets an empty entry
         // and its mark.
         return std::vector{tool_event("t1", {{"title", "Read"}, {"status", "pending"}, {"kind", "read"}}),
                            tool_event("t1", {{"title", nullptr}, {"status", "completed"}, {"rawOutput", "ok"}}),
                            tool_event("t2", "not an object")};
     },
     [](const State& s) {
         EXPECT_EQ(to_compact_json(run(s)["tools"]),
                   R"({"t1":{"title":"Read","status":"completed","kind":"read","rawOutput":"ok"},"t2":{}})");
         // Two events for t1 leave a single mark, which holds the call's place among the messages;
         // its details stay in the tools.
         EXPECT_EQ(to_compact_json(run(s)["messages"]), R"([{"sessionUpdate":"tool_call","toolCallId":"t1"},)"
                                                        R"({"sessionUpdate":"tool_call","toolCallId":"t2"}])");
     }},
    {"a permission is held until it is resolved",
     [] {
         // Permissions are keyed by token, so the second p2 event replaces the first and v becomes
         // 2. Resolving p1 removes that entry alone.
         return std::vector{agent({{"permission", {{"token", "p1"}, {"requestId", "r1"}}}}),
                            agent({{"permission", {{"token", "p2"}, {"requestId", "r1"}, {"v", 1u}}}}),
                            agent({{"permission", {{"token", "p2"}, {"requestId", "r1"}, {"v", 2u}}}}),
                            agent({{"permissionResolved", "p1"}})};
     },
     [](const State& s) {
         ASSERT_EQ(s.permissions.size(), 1u);
         EXPECT_EQ(s.permissions.at("p2")["v"], 2u);
     }},
    {"the end of a request drops its permissions and no other request's",
     [] {
         // The closing event belongs to r1 by default, so p1 goes with it. p2 belongs to r2, which
         // is still running.
         return std::vector{agent({{"permission", {{"token", "p1"}, {"requestId", "r1"}}}}),
                            agent({{"requestId", "r2"}, {"permission", {{"token", "p2"}, {"requestId", "r2"}}}}),
                            agent({{"stage", "complete"}})};
     },
     [](const State& s) {
         ASSERT_EQ(s.permissions.size(), 1u);
         EXPECT_TRUE(s.permissions.contains("p2"));
         EXPECT_EQ(run(s, 0)["status"], "complete");
         EXPECT_EQ(run(s, 1)["status"], "running");
     }},
    {"\"cancelled\" cancels the unfinished tools",
     [] {
         // Covers both kinds of status: in_progress and pending are unfinished and change, while
         // completed and failed are final and stay.
         return std::vector{tool_event("t1", {{"status", "in_progress"}}), tool_event("t2", {{"status", "completed"}}),
                            tool_event("t3", {{"status", "failed"}}), tool_event("t4", {{"status", "pending"}}),
                            agent({{"stage", "cancelled"}})};
     },
     [](const State& s) {
         EXPECT_EQ(to_compact_json(run(s)["tools"]),
                   R"({"t1":{"status":"cancelled"},"t2":{"status":"completed"},"t3":{"status":"failed"},)"
                   R"("t4":{"status":"cancelled"}})");
         EXPECT_EQ(run(s)["status"], "cancelled");
         // The closing event named no stop reason, so the member reads as null.
         EXPECT_EQ(run(s)["stopReason"], nullptr);
     }},
    {"\"error\" interrupts the unfinished tools",
     [] {
         // A tool that was already cancelled counts as finished, so the error does not relabel it
         // as interrupted.
         return std::vector{tool_event("t1", {{"status", "in_progress"}}), tool_event("t2", {{"status", "cancelled"}}),
                            agent({{"stage", "error"}, {"message", "boom"}})};
     },
     [](const State& s) {
         EXPECT_EQ(to_compact_json(run(s)["tools"]), R"({"t1":{"status":"interrupted"},"t2":{"status":"cancelled"}})");
         EXPECT_EQ(run(s)["status"], "error");
     }},
    {"a delta at exactly 511,999 bytes of text is appended, the next is not",
     text_at_limit_then_two_deltas,
     [](const State& s) {
         const std::string& text = run(s)["text"].get_ref<const std::string&>();
         // One byte more than the constant: the last append was allowed at exactly that length.
         EXPECT_EQ(text.size(), kMaxRunTextBytes + 1);
         EXPECT_EQ(text.back(), 'b');
     }},
    {"the 257th finished job evicts the one created first; running ones stay",
     jobs_then_one_more,
     [](const State& s) {
         // 3 running + 256 finished + the odd one + job-300 make 261 records, and two evictions
         // leave 259.
         EXPECT_EQ(s.jobs.size(), 259u);  // the running three and 256 finished ones
         for (int n = 0; n < 3; ++n) EXPECT_TRUE(s.jobs.contains("job-" + std::to_string(n)));
         // A non-text "createdAt" compares as "", before every date: the
         // odd record went at once, then the oldest finished one.
         EXPECT_FALSE(s.jobs.contains("job-odd"));
         // job-300 was the 257th finished record once the odd one had gone, so the oldest, job-3,
         // left and job-4 became the oldest.
         EXPECT_FALSE(s.jobs.contains("job-3"));
         EXPECT_TRUE(s.jobs.contains("job-4"));
         EXPECT_TRUE(s.jobs.contains("job-300"));
     }},
    {"events without a request id, job records without an id and other types only move the cursor",
     [] {
         // Three events that each fail a different test: a request id that is a number, a job id
         // that is a number and an unknown type. None may create a record, but each must still
         // advance the cursor.
         return std::vector{agent({{"requestId", 5u}}), event("job", {{"id", 1u}}), event("note", {{"id", "x"}})};
     },
     [](const State& s) {
         EXPECT_EQ(s.cursor, 3u);
         EXPECT_TRUE(s.runs.empty());
         EXPECT_TRUE(s.jobs.empty());
     }},
};

TEST(ApplyAgentStreamEvent, Cases) {
    for (const ApplyCase& c : kCases) {
        // Names the row in the output of a failing check, since the rows all share one test.
        SCOPED_TRACE(c.name);
        c.check(applied(c.events()));
    }
}

TEST(ApplyAgentStreamEvent, WhenEveryJobRunsNoneIsEvicted) {
    std::vector<Json> events;
    // 260 is above the 256 finished jobs that are kept, but the limit counts finished jobs only,
    // so there is nothing to evict.
    for (int n = 0; n < 260; ++n) events.push_back(event("job", finished_job(n, "running")));
    EXPECT_EQ(applied(events).jobs.size(), 260u);
}

}  // namespace
}  // namespace vantrel::agent
