/*
 * Sends commands through handle_invoke and checks whether each is taken and what it answers. Call
 * wraps one command: its constructor builds an InvokeReply whose two callbacks fill a shared
 * promise, and get() waits for the resulting text. The tests tell three outcomes apart: a name
 * that is declined without an answer, arguments refused with a text naming the command and key,
 * and errors passed on from the work behind the command. The last test drives InvokeReply without
 * a command.
 */
#include <gtest/gtest.h>

#include <future>

#include "desktop/invoke.h"
#include "store/project_document.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::desktop {
namespace {

// The answer of one call: "ok <json>" or "error <text>".
struct Call {
    // Shared with the callbacks, which may still run after get() has given up and the Call is
    // gone.
    std::shared_ptr<std::promise<std::string>> answer = std::make_shared<std::promise<std::string>>();
    // Relies on answer being declared first, since members are initialised in that order. A
    // promise hands out its future once.
    std::future<std::string> future = answer->get_future();
    bool taken = false;

    Call(std::string command, Json args, std::string window = "main") {
        // Both callbacks copy the pointer instead of capturing this. A promise throws at a second
        // set_value, so they depend on InvokeReply letting a single answer through.
        auto reply = std::make_shared<InvokeReply>(
            [answer = answer](Json value) { answer->set_value("ok " + to_compact_json(value)); },
            [answer = answer](std::string text) { answer->set_value("error " + text); });
        // Tells whether the command name was recognised, not whether it succeeded: a call that
        // answers with an error is still taken.
        taken = handle_invoke({std::move(command), std::move(args), std::move(window), reply});
    }

    // Can deliver the answer once, because a future gives up its value when read. After 60 seconds
    // without a reply it returns "no answer", so the comparison fails instead of the test hanging.
    std::string get() {
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return "no answer";
        return future.get();
    }
};

TEST(HandleInvoke, OtherCommandNamesAreDeclined) {
    // Names must match exactly: a capital letter, a trailing space, another spelling and the empty
    // name are all declined.
    for (const char* name : {"Native_call", "native_call ", "agentSubscribe", ""}) {
        Call call(name, Json::object());
        EXPECT_FALSE(call.taken) << name;
        // The zero wait only looks at the state. A timeout means that neither callback has run, so
        // the answer is left to whoever called handle_invoke.
        EXPECT_EQ(call.future.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << name;
    }
    EXPECT_EQ(unknown_command_message("x"), "command x not found");
}

TEST(HandleInvoke, NativeCallAnswersWithTheDispatchersTexts) {
    Call unknown("native_call", Json{{"operation", "Bootstrap"}, {"args", Json::object()}});
    EXPECT_TRUE(unknown.taken);
    EXPECT_EQ(unknown.get(), "error 未知操作 Bootstrap");
    // The operation name alone is not enough: args must be present, though the call above shows
    // that an empty object passes this check.
    Call without_args("native_call", Json{{"operation", "refresh"}});
    EXPECT_EQ(without_args.get(), "error command native_call: missing required key args");
}

TEST(HandleInvoke, AWrappedErrorRejectsWithItsOuterTextOnly) {
    testing::TempDir dir;
    testing::write_text(dir.path() / "file", "");
    // The data directory would lie below a regular file, so creating it fails and the tool call
    // has an error to report.
    const testing::ScopedEnv home("VANTREL_HOME", (dir.path() / "file" / "data").string());
    Call call("native_call", Json{{"operation", "tool"}, {"args", {{"name", "list_projects"}}}});
    // The whole text is compared, so an underlying cause appended to the message would fail here.
    EXPECT_EQ(call.get(), "error 无法创建 Vantrel 数据目录");
}

TEST(HandleInvoke, AgentSubscribeChecksItsArgumentsFirst) {
    testing::TempHome home;
    // Taken from the store in the same fresh home, so the expected text follows the store's
    // wording. The string must outlive the table, which keeps pointers into it.
    const std::string project_refusal = "error " + store::read_project_document("p").error().message();
    const struct {
        // Each refused case has a single fault, so its text names one key. afterCursor may be
        // absent or null, but -1 and 1.5 are refused. onEvent needs the channel prefix and
        // something after it, so "4" and "__CHANNEL__:" both fail.
        const char* args;
        const char* answer;
    } cases[] = {
        {R"({"afterCursor": 1, "onEvent": "__CHANNEL__:4"})",
         "error command agent_subscribe: missing required key projectId"},
        {R"({"projectId": 3, "onEvent": "__CHANNEL__:4"})",
         "error command agent_subscribe: key projectId must be a string"},
        {R"({"projectId": "p", "afterCursor": -1, "onEvent": "__CHANNEL__:4"})",
         "error command agent_subscribe: key afterCursor must be an unsigned integer"},
        {R"({"projectId": "p", "afterCursor": 1.5, "onEvent": "__CHANNEL__:4"})",
         "error command agent_subscribe: key afterCursor must be an unsigned integer"},
        {R"({"projectId": "p"})", "error command agent_subscribe: missing required key onEvent"},
        {R"({"projectId": "p", "onEvent": "4"})", "error command agent_subscribe: key onEvent must be a channel"},
        {R"({"projectId": "p", "onEvent": "__CHANNEL__:"})",
         "error command agent_subscribe: key onEvent must be a channel"},
        // Past the arguments, the project check answers.
        {R"({"projectId": "p", "afterCursor": null, "onEvent": "__CHANNEL__:4"})", project_refusal.c_str()},
        {R"({"projectId": "p", "onEvent": "__CHANNEL__:4"})", project_refusal.c_str()},
    };
    for (const auto& c : cases) {
        Call call("agent_subscribe", MUST(parse_json(c.args)));
        EXPECT_TRUE(call.taken);
        EXPECT_EQ(call.get(), c.answer) << c.args;
    }
}

TEST(HandleInvoke, AgentUnsubscribeIsAnsweredBeforeItReturns) {
    Call missing("agent_unsubscribe", Json::object());
    // The zero wait gives a later answer no time, so the reply must have been made inside
    // handle_invoke.
    ASSERT_EQ(missing.future.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(missing.get(), "error command agent_unsubscribe: missing required key subscriptionId");
    Call routed("agent_unsubscribe", Json{{"subscriptionId", "s"}}, "main");
    ASSERT_EQ(routed.future.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(routed.get(), "ok null");  // an unknown id
}

TEST(InvokeReply, AnswersOnce) {
    std::vector<std::string> answers;
    InvokeReply reply([&](Json value) { answers.push_back("ok " + to_compact_json(value)); },
                      [&](std::string text) { answers.push_back("error " + text); });
    reply.resolve(Json(1));
    // The first answer wins across both callbacks: after resolve(1), neither this reject nor the
    // next resolve adds an entry.
    reply.reject("late");
    reply.resolve(Json(2));
    EXPECT_EQ(answers, std::vector<std::string>{"ok 1"});
}

}  // namespace
}  // namespace vantrel::desktop
