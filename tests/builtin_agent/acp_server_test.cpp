/*
 * Drives the built-in agent server as a client would, over two pipes: the test writes JSON-RPC
 * lines into one and reads the server's lines from the other, while the server runs as a spawned
 * task in the same process. Behind each prompt stands a scripted turn whose behaviour is picked by
 * the prompt's text, so no model is needed. The tests compare lines in the order they arrive and
 * read the session file to see what was stored. A test must call start before it sends anything.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "base/executable_path.h"
#include "base/files.h"
#include "builtin_agent/acp_server.h"
#include "builtin_agent/hosted_agent_identity.h"
#include "builtin_agent/session_update_record.h"
#include "online/cloud_credentials.h"
#include "store/agent_workspace.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::builtin_agent {
namespace {

using namespace std::chrono_literals;

// Serves both as the update that the turn records and as the one a test expects on the wire or in
// the file.
Json text_chunk(const char* kind, const std::string& text) {
    return Json{{"sessionUpdate", kind}, {"content", {{"type", "text"}, {"text", text}}}};
}

Json user_prompt_message(const std::string& text) {
    return Json{{"role", "user"}, {"content", {{{"type", "text"}, {"text", text}}}}};
}

// A turn double steered by the prompt's first text: "wait" records a message
// and an update and then waits to be abandoned; "fail" fails; "lose folder"
// removes the sessions folder; anything else answers "Done" in two chunks.
Task<Result<void>> scripted_turn(Json request, std::shared_ptr<BuiltinSession> session,
                                 std::shared_ptr<AcpAgentConnection> connection) {
    const std::string word = request["prompt"][0]["text"];
    if (word == "fail") co_return Error("model service down");
    if (word == "lose folder") {
        std::filesystem::path folder;
        {
            // The path is copied under the lock, and the folder is removed after the lock is
            // released.
            std::lock_guard lock(session->mutex);
            folder = session->path.parent_path();
        }
        std::filesystem::remove_all(folder);
        // The turn itself succeeds, so an error answer to this prompt can only come from what the
        // server does afterwards.
        co_return ok();
    }
    if (word == "wait") {
        {
            // The block ends the lock before the co_await below: a std::mutex must be unlocked by
            // the thread that locked it, and a coroutine may resume on another.
            std::lock_guard lock(session->mutex);
            session->saved.messages.push_back(user_prompt_message("wait"));
        }
        // Sent after the message is stored, so a test that has read "working" knows that the
        // message is in the session too.
        auto sent = co_await record_session_update(*connection, *session, text_chunk("agent_message_chunk", "working"));
        CO_TRY(std::move(sent));
        // Far longer than any deadline or wait in these tests that meets this word, so the turn
        // ends by being dropped.
        co_await sleep_for(1h);
        co_return ok();
    }
    for (const char* piece : {"Do", "ne"}) {
        auto sent = co_await record_session_update(*connection, *session, text_chunk("agent_message_chunk", piece));
        CO_TRY(std::move(sent));
    }
    co_return ok();
}

class BuiltinAcpServer : public ::testing::Test {
protected:
    // Runs after the members are built, so the test's own home and token are in place when logins
    // cached by an earlier test in this process are dropped.
    BuiltinAcpServer() { online::forget_cached_logins(); }

    ~BuiltinAcpServer() override {
        // The order matters. Closing the write end gives the server its end of input, without
        // which the wait below would not return. The read end stays open until the server is done,
        // so that its last writes still have a reader. The home and project are members and
        // outlive all of this.
        if (to_server_ >= 0) ::close(to_server_);
        if (server_) (void)server_->wait();
        if (from_server_ >= 0) ::close(from_server_);
    }

    void start(std::chrono::steady_clock::duration deadline = kBuiltinPromptDeadline) {
        int input[2];
        int output[2];
        // Close-on-exec keeps child processes from inheriting these ends. A child holding the
        // write end would hide the end of input from the server.
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        to_server_ = input[1];
        from_server_ = output[0];
        server_in_ = input[0];
        server_out_ = output[1];
        BuiltinAgentServerOptions options{.turn = scripted_turn, .prompt_deadline = deadline};
        // Comes last because the task reads server_in_ and server_out_ through the fixture.
        server_.emplace(spawn_task(serve_and_close(std::move(options))));
    }

    void send(const Json& message) {
        ASSERT_TRUE(write_all(to_server_, to_compact_json(message) + "\n").ok());
    }

    // The next line the server wrote, or null when none came within `patience`.
    Json next(std::chrono::milliseconds patience = 30s) {
        for (;;) {
            // One read can bring several lines. The first is handed out and the rest stay in
            // buffer_ for later calls.
            if (auto newline = buffer_.find('\n'); newline != std::string::npos) {
                Json line = MUST(parse_json(buffer_.substr(0, newline)));
                buffer_.erase(0, newline + 1);
                return line;
            }
            pollfd ready{from_server_, POLLIN, 0};
            // Covers the time running out and a failed poll alike. The patience starts anew after
            // each read, so a line that arrives in parts may take longer in total.
            if (::poll(&ready, 1, static_cast<int>(patience.count())) <= 0) return nullptr;
            char chunk[4096];
            const ssize_t count = ::read(from_server_, chunk, sizeof chunk);
            if (count <= 0) return nullptr;
            buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }

    // Returns the next line, whatever it is. When the server sends updates first, that is an
    // update and not the answer.
    Json ask(int id, const char* method, Json params) {
        send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
        return next();
    }

    Json session_params() const {
        Json entry = {{"name", "vantrel"},
                      {"command", MUST(read_current_executable_path()).string()},
                      {"args", {"mcp", "--project", project.id}}};
        return Json{{"cwd", project.folder.string()}, {"mcpServers", Json::array({entry})}};
    }

    std::string new_session(int id) {
        const Json answer = ask(id, "session/new", session_params());
        return answer["result"]["sessionId"];
    }

    // Builds the request without sending it, so that a test can read the updates that come before
    // the answer.
    Json prompt(int id, const std::string& session, const std::string& word) {
        Json params = {{"sessionId", session}, {"prompt", {{{"type", "text"}, {"text", word}}}}};
        return Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "session/prompt"}, {"params", params}};
    }

    std::filesystem::path sessions_folder() const {
        return MUST(store::agent_workspace_dir(project.id)) / "viz" / "sessions";
    }
    // Read it after the prompt's answer has arrived, since the server saves the session before it
    // answers.
    Json session_file(const std::string& id) const {
        return MUST(parse_json(testing::read_text(sessions_folder() / (id + ".json"))));
    }

    // Failures of a prompt or session share one code and message; the actual reason stands in
    // `data`.
    static Json error_answer(int id, const std::string& data) {
        return Json{{"jsonrpc", "2.0"},
                    {"id", id},
                    {"error", {{"code", -32603}, {"message", "Internal error"}, {"data", data}}}};
    }
    static Json result_answer(int id, Json result) {
        return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
    }
    static Json update_notification(const std::string& session, Json update) {
        return Json{{"jsonrpc", "2.0"},
                    {"method", "session/update"},
                    {"params", {{"sessionId", session}, {"update", std::move(update)}}}};
    }

    testing::TempHome home;
    testing::ScopedEnv no_url{"VANTREL_CLOUD_URL", std::nullopt};
    testing::ScopedEnv token{"VANTREL_CLOUD_TOKEN", "t"};
    testing::TestProject project = testing::write_test_project(Json::array());

    // Closes the server's ends when serving is over, so that a reader gets end of file and does
    // not sit out its patience. It runs on the fixture's members, which is why the destructor
    // waits for it.
    Task<Result<void>> serve_and_close(BuiltinAgentServerOptions options) {
        auto served = co_await serve_builtin_agent(server_in_, server_out_, project.id, std::move(options));
        ::close(server_in_);
        ::close(server_out_);
        co_return served;
    }

    // -1 means not opened, so a fixture whose start was never called can still be destroyed.
    int to_server_ = -1;
    int from_server_ = -1;
    int server_in_ = -1;
    int server_out_ = -1;
    std::string buffer_;
    std::optional<TaskHandle<Result<void>>> server_;
};

TEST_F(BuiltinAcpServer, WhileAPromptRunsOthersAreRefusedAndCancelAnswersOnceTheSessionIsSaved) {
    start();
    const std::string session = new_session(1);
    send(prompt(2, session, "wait"));
    // Reading this first makes sure that the prompt is running before the requests below are sent.
    EXPECT_EQ(next(), update_notification(session, text_chunk("agent_message_chunk", "working")));

    // Refused although it names another session: the server runs one prompt at a time, not one per
    // session.
    send(prompt(3, "another-session", "hello"));
    EXPECT_EQ(next(), error_answer(3, "此会话已有请求正在执行"));
    EXPECT_EQ(ask(4, "session/new", session_params()), error_answer(4, "请先停止当前对话"));
    send(Json{{"jsonrpc", "2.0"}, {"method", "session/cancel"}, {"params", {{"sessionId", "another-session"}}}});
    // Null is the wanted outcome here. Cancelling another session neither gets an answer nor stops
    // the running prompt.
    EXPECT_TRUE(next(300ms).is_null());

    send(Json{{"jsonrpc", "2.0"}, {"method", "session/cancel"}, {"params", {{"sessionId", session}}}});
    // Carries id 2, the prompt's. The cancel is a notification and gets no answer of its own.
    EXPECT_EQ(next(), result_answer(2, {{"stopReason", "cancelled"}}));
    const Json saved = session_file(session);
    EXPECT_EQ(saved["messages"].size(), 1u);
    EXPECT_EQ(saved["updates"], Json::array({text_chunk("agent_message_chunk", "working")}));

    // The slot is free again; the two chunks are sent as received and stored as one.
    send(prompt(5, session, "go"));
    EXPECT_EQ(next(), update_notification(session, text_chunk("agent_message_chunk", "Do")));
    EXPECT_EQ(next(), update_notification(session, text_chunk("agent_message_chunk", "ne")));
    EXPECT_EQ(next(), result_answer(5, {{"stopReason", "end_turn"}}));
    // The joining reaches across prompts: "working" from the cancelled one, then "Do" and "ne".
    EXPECT_EQ(session_file(session)["updates"], Json::array({text_chunk("agent_message_chunk", "workingDone")}));
}

TEST_F(BuiltinAcpServer, PromptOutcomesThatAreErrors) {
    // Short enough to end the "wait" turn, which sleeps for an hour.
    start(300ms);
    const std::string session = new_session(1);
    send(prompt(2, session, "wait"));
    EXPECT_EQ(next()["method"], "session/update");
    EXPECT_EQ(next(), error_answer(2, "处理超时，请检查模型服务；已完成操作保留"));
    // The update recorded before the time ran out is kept.
    EXPECT_EQ(session_file(session)["updates"].size(), 1u);

    send(prompt(3, session, "fail"));
    EXPECT_EQ(next(), error_answer(3, "model service down"));

    // A session that cannot be saved is still answered, with the save's error.
    send(prompt(4, session, "lose folder"));
    EXPECT_EQ(next(), error_answer(4, "No such file or directory"));
}

TEST_F(BuiltinAcpServer, AReplayEntryThatDoesNotFitTheFormEndsTheLoad) {
    start();
    const std::string session = new_session(1);
    Json saved = session_file(session);
    saved["updates"] = Json::array({text_chunk("user_message_chunk", "first"), Json{{"sessionUpdate", "bogus"}},
                                    text_chunk("agent_message_chunk", "never sent")});
    // Changes the file while the server has the session open. The replay below sends "first",
    // which stands only in the file, so a load reads from disk.
    ASSERT_TRUE(write_json_atomically(sessions_folder() / (session + ".json"), saved).ok());
    Json params = session_params();
    params["sessionId"] = session;
    // The replayed update comes before the load's answer, so it is what ask returns.
    EXPECT_EQ(ask(2, "session/load", params), update_notification(session, text_chunk("user_message_chunk", "first")));
    // This follows "first" directly: the entry after the bad one is not sent.
    EXPECT_EQ(next(), error_answer(2, "session/update does not fit the ACP session notification: unknown sessionUpdate `bogus`"));
    // The session stays open.
    send(prompt(3, session, "go"));
    EXPECT_EQ(next()["params"]["update"], text_chunk("agent_message_chunk", "Do"));
}

TEST_F(BuiltinAcpServer, MalformedMessagesGetTheProtocolsErrors) {
    start();
    // Written raw, because send takes a Json value and cannot produce broken text.
    ASSERT_TRUE(write_all(to_server_, "{not json\n").ok());
    EXPECT_EQ(next(), Json({{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", "Parse error"}}}}));
    // The request has an id and a known method but lacks the sessionId, so the fault lies in its
    // parameters.
    EXPECT_EQ(ask(1, "session/prompt", Json{{"prompt", Json::array()}})["error"]["code"], -32602);
    EXPECT_EQ(ask(2, "session/fork", Json::object())["error"],
              Json({{"code", -32601}, {"message", "Method not found"}}));
}

}  // namespace
}  // namespace vantrel::builtin_agent
