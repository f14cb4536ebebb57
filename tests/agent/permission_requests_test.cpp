/*
 * Follows a permission request from the agent's JSON-RPC message to the reply written back.
 * Accepting one queues an entry in the loop, publishes an event carrying a token and records the
 * request in the project's stream store. An answer given by token first lands in that entry's
 * slot, and a separate delivery step turns it into the reply, so the tests can look at the state
 * between the two. Refusals, cancellation, the limit on open requests and the end of a run are
 * checked against the same collected events and written messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/agent_stream_registry.h"
#include "agent/pending_permissions.h"
#include "agent/permission_steps.h"
#include "base/runtime.h"
#include "tests/support/agent/agent_runs.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::agent {
namespace {

Json permission_request(const Json& id, Json options, const char* session = "s1") {
    return Json{{"jsonrpc", "2.0"},
                {"id", id},
                {"method", "session/request_permission"},
                {"params", {{"sessionId", session}, {"toolCall", {{"toolCallId", "t1"}}}, {"options", std::move(options)}}}};
}

// The last option has a number as its optionId, to show that such an option is published unchanged
// although it cannot be chosen.
Json offered() {
    return Json::array({{{"optionId", "allow"}, {"name", "Allow"}}, {{"optionId", "deny"}, {"name", "Deny"}},
                        {{"optionId", 3u}, {"name", "Numeric"}}});
}

class PermissionRequests : public ::testing::Test {
protected:
        // The expected session is fixed to "s1", so a test causes a mismatch through the request's
        // session or through the method.
        Result<void> accept(const Json& request, const char* method = "session/prompt") {
        return block_on(accept_permission_request(run, loop, request, "s1", method, write));
    }
    // The token the last accepted request was published with.
    std::string last_token() const { return sink.payloads("agent-event").back()["permission"]["token"]; }
    // The answer that reached the loop, delivered to the agent.
    void deliver_arrived() {
        // Needs a queued entry whose slot is already answered or closed, since receive would
        // otherwise wait.
        LoopPermission& entry = loop.front();
        // The outer optional is empty when the slot closed without an answer, the inner one when
        // the answer was a null option. Both are delivered as nullopt, which means cancelled.
        std::optional<std::optional<std::string>> answer = block_on(entry.answer.receive());
        // Copied because delivery removes the entry from the loop, which would leave a reference
        // into it dangling.
        const std::string token = entry.token;
        MUST(block_on(deliver_permission_answer(run, loop, token, answer ? *answer : std::nullopt, write)));
    }

    std::size_t stored_permissions() const {
        return MUST(with_agent_stream(project.id, [](AgentStreamStore& store) -> Result<std::size_t> {
            return store.state.permissions.size();
        }));
    }

    // Declared first so that the temporary home exists before the project is written and is
    // removed after the other members are gone.
    testing::TempHome home;
    testing::TestProject project = testing::write_test_project(Json::array());
    testing::FrontendEventLog sink;
    AgentRun run = testing::test_agent_run(project.id);
    LoopPermissions loop;
    std::vector<Json> written;
    // The coroutine reaches this through the lambda object, so the lambda is kept as a member that
    // outlives each write.
    AcpLineWriter write = [this](const Json& message) -> Task<Result<void>> {
        written.push_back(message);
        co_return Result<void>();
    };
};

TEST_F(PermissionRequests, AnAnswerIsDeliveredOnceAndASecondOneFindsNothing) {
    MUST(accept(permission_request(7u, offered())));
    const Json event = sink.payloads("agent-event").at(0);
    EXPECT_EQ(event["message"], "Agent 请求操作授权");
    const std::string token = last_token();
    // Comparing the text also fixes the order of the keys. The requestId is "r1", not the JSON-RPC
    // id 7, which appears only in the reply to the agent.
    EXPECT_EQ(to_compact_json(event["permission"]), R"({"token":")" + token +
                                                        R"(","requestId":"r1","toolCall":{"toolCallId":"t1"},"options":)" +
                                                        to_compact_json(offered()) + "}");
    // The store keeps the open request for late subscribers.
    EXPECT_EQ(stored_permissions(), 1u);

    MUST(respond_permission(token, "allow"));
    // The second answer fails before the first has been delivered, so a request is closed to
    // answers as soon as one is taken.
    const auto again = respond_permission(token, "allow");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message(), "授权请求已经结束");
    deliver_arrived();
    EXPECT_TRUE(loop.empty());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(to_compact_json(written[0]),
              R"({"jsonrpc":"2.0","id":7,"result":{"outcome":{"outcome":"selected","optionId":"allow"}}})");
    const Json resolved = sink.payloads("agent-event").back();
    EXPECT_EQ(resolved["message"], "授权请求已处理");
    EXPECT_EQ(resolved["permissionResolved"], token);
}

TEST_F(PermissionRequests, AnOptionNotOfferedIsRefusedAndTheRequestStaysOpen) {
    MUST(accept(permission_request("req-1", offered())));
    const std::string token = last_token();
    for (const char* refused : {"maybe", "3"}) {  // a numeric optionId is shown but never selectable
        const auto outcome = respond_permission(token, std::string(refused));
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().message(), "无效授权选项");
    }
    // The same token still works after two refusals, so an invalid option does not use up the
    // request.
    MUST(respond_permission_operation(Json{{"token", token}, {"optionId", "deny"}}));
    deliver_arrived();
    EXPECT_EQ(to_compact_json(written.at(0)),
              R"({"jsonrpc":"2.0","id":"req-1","result":{"outcome":{"outcome":"selected","optionId":"deny"}}})");
}

TEST_F(PermissionRequests, ANullOptionAndAnUnansweredSlotBothCancel) {
    MUST(accept(permission_request(1u, offered())));
    MUST(respond_permission_operation(Json{{"token", last_token()}, {"optionId", nullptr}}));
    deliver_arrived();
    MUST(accept(permission_request(2u, offered())));
    remove_project_permissions(project.id);  // the turn ended: the slot closes unanswered
    // The removal published no event of its own, so last_token still finds the second request's
    // token.
    EXPECT_EQ(respond_permission(last_token(), std::nullopt).error().message(), "授权请求已经结束");
    deliver_arrived();
    ASSERT_EQ(written.size(), 2u);
    for (const Json& reply : written) EXPECT_EQ(to_compact_json(reply["result"]), R"({"outcome":{"outcome":"cancelled"}})");
    // Events alternate between request and resolution, so index 1 is the resolution of the first
    // request.
    EXPECT_EQ(to_compact_json(sink.payloads("agent-event")[1]["outcome"]), R"({"outcome":"cancelled"})");
    EXPECT_EQ(respond_permission_operation(Json::object()).error().message(), "缺少字段 token");
}

TEST_F(PermissionRequests, ARequestForAnotherSessionOrOutsideAPromptGetsTheMismatchError) {
    // Both calls succeed although the requests are rejected: a mismatch is answered to the agent
    // as a JSON-RPC error and is not a failure of accept. The first has the wrong session, the
    // second the right session but a method other than session/prompt.
    MUST(accept(permission_request(1u, offered(), "other")));
    MUST(accept(permission_request(2u, offered()), "session/new"));
    EXPECT_TRUE(loop.empty());
    EXPECT_TRUE(sink.events().empty());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(to_compact_json(written[1]),
              R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"Permission session mismatch"}})");
    // Options that are not a list make accept itself fail, unlike the mismatches above.
    EXPECT_EQ(accept(permission_request(3u, "not a list")).error().message(), "ACP 授权选项无效");
}

TEST_F(PermissionRequests, The33rdOpenRequestFailsAndTheEndAnswersTheOthers) {
    for (std::uint64_t id = 1; id <= 32; ++id) MUST(accept(permission_request(id, offered())));
    const auto refused = accept(permission_request(33u, offered()));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "过多待处理授权请求");
    // The refused request published nothing, so this is the token of request 32.
    const std::string a_token = last_token();
    block_on(end_pending_permissions(run, loop, write));
    EXPECT_TRUE(loop.empty());
    ASSERT_EQ(written.size(), 32u);
    // Replies go out in the order of acceptance, so index 31 answers id 32.
    EXPECT_EQ(to_compact_json(written[31]), R"({"jsonrpc":"2.0","id":32,"result":{"outcome":{"outcome":"cancelled"}}})");
    const auto events = sink.payloads("agent-event");
    // 32 requests and 32 endings; request 33 adds neither an event nor a written message.
    ASSERT_EQ(events.size(), 64u);
    EXPECT_EQ(events.back()["message"], "授权请求已结束");
    EXPECT_EQ(respond_permission(a_token, "allow").error().message(), "授权请求已经结束");
    EXPECT_EQ(stored_permissions(), 0u);
}

TEST_F(PermissionRequests, CancellingAnswersEveryOpenRequest) {
    MUST(accept(permission_request(1u, offered())));
    MUST(accept(permission_request(2u, offered())));
    MUST(block_on(cancel_pending_permissions(run, loop, write)));
    EXPECT_EQ(written.size(), 2u);
    // Cancelling publishes a different message from the one used when the run ends, though the
    // agent gets a reply to each open request in both cases.
    EXPECT_EQ(sink.payloads("agent-event").back()["message"], "已取消授权请求");
    EXPECT_TRUE(loop.empty());
}

}  // namespace
}  // namespace vantrel::agent
