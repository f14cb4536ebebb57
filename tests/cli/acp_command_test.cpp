/*
 * Spawns the program with `acp`, exchanges one JSON-RPC message per line with it, and checks both
 * its answers and the session files it keeps on disk. The fixture prepares a home, the environment
 * and a project first, and the child starts only when a test asks for it, so files and variables
 * can be arranged beforehand. Lines are read strictly in the order written, which lets the tests
 * prove that replayed updates precede the response. Session files are also written by the tests
 * themselves, between requests to a running child. The last test reaches the agent through the
 * client code instead of raw messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "agent/agent_session_start.h"
#include "base/executable_path.h"
#include "base/files.h"
#include "builtin_agent/hosted_agent_identity.h"
#include "online/cloud_credentials.h"
#include "store/agent_workspace.h"
#include "tests/support/agent/agent_runs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Has to be a well-formed UUID, since loading refuses an id such as "abc".
constexpr const char* kSessionId = "0b5c43ac-3c8e-4ab4-9d41-7b43e3f0a0a1";

Json text_chunk(const char* kind, const std::string& text) {
    return Json{{"sessionUpdate", kind}, {"content", {{"type", "text"}, {"text", text}}}};
}

// Code and message are the same for these refusals, so `data` is the part that tells them apart.
Json error_data(const std::string& data) {
    return Json{{"code", -32603}, {"message", "Internal error"}, {"data", data}};
}

class AcpCommand : public ::testing::Test {
protected:
    // The body runs after the members below are initialised, so logins cached by an earlier test
    // in this process are forgotten once the new token is in place.
    AcpCommand() { online::forget_cached_logins(); }

    void start() { agent_ = std::make_unique<SpawnedProgram>(std::vector<std::string>{"acp"}); }

    // At the end of the output this records a failure and returns JSON null, so the caller's
    // comparison fails instead of using an empty optional.
    Json next() {
        const std::optional<std::string> line = agent_->read_line();
        EXPECT_TRUE(line.has_value());
        if (!line) return nullptr;
        return MUST(parse_json(*line));
    }

    // Returns the next line whatever it is, without matching the id. When a load replays two
    // chunks, this gives the first chunk, and the caller needs two more next() calls to reach the
    // second chunk and the response.
    Json ask(int id, const char* method, const Json& params) {
        send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        return next();
    }
    void send(const Json& message) { agent_->send(to_compact_json(message)); }

    // Without `args` the key is left out altogether, which is a different case from an empty list.
    Json entry(const std::string& command, std::optional<Json> args) const {
        Json server = {{"name", "vantrel"}, {"command", command}};
        if (args) server["args"] = *args;
        return server;
    }
    Json our_entry() const { return entry(kVantrelProgram, Json::array({"mcp", "--project", project.id})); }
    Json session_params(Json servers) const {
        return Json{{"cwd", project.folder.string()}, {"mcpServers", std::move(servers)}};
    }
    Json load_params(const std::string& id) const {
        Json params = session_params(Json::array({our_entry()}));
        params["sessionId"] = id;
        return params;
    }

    fs::path sessions_folder() const { return MUST(store::agent_workspace_dir(project.id)) / "viz" / "sessions"; }
    fs::path session_path(const std::string& id) const { return sessions_folder() / (id + ".json"); }
    void save_session(const Json& content, const std::string& id = kSessionId) const {
        MUST(create_folder_with_parents(sessions_folder()));
        MUST(write_json_atomically(session_path(id), content));
    }
    // The identity is built from the login of this process at the time of the call, so it must
    // match the child's for a load to succeed. Leaving `updates` out makes the load replay from
    // `messages`.
    Json saved_session(Json messages, std::optional<Json> updates = std::nullopt) const {
        Json content = {{"project_id", project.id},
                        {"identity", builtin_agent::build_builtin_agent_identity()},
                        {"messages", std::move(messages)}};
        if (updates) content["updates"] = *updates;
        return content;
    }

    // Order matters here: the home must exist before the project is written, and VANTREL_PROJECT
    // needs the project's id. Destruction runs in reverse, so the child goes first, while its home
    // and environment are still in place.
    TempHome home;
    ScopedEnv no_url{"VANTREL_CLOUD_URL", std::nullopt};
    ScopedEnv token{"VANTREL_CLOUD_TOKEN", "t"};
    TestProject project = write_test_project(Json::array());
    ScopedEnv served{"VANTREL_PROJECT", project.id};
    std::unique_ptr<SpawnedProgram> agent_;
};

TEST_F(AcpCommand, StartUpFailuresAreReportedLikeAnyCommandWithoutReadingInput) {
    {
        // Limited to this block, so the second start has its project back and fails for the
        // missing login alone.
        ScopedEnv no_project("VANTREL_PROJECT", std::nullopt);
        SpawnedProgram unserved({"acp"});
        const Finished finished = unserved.finish(false);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(finished.err, "{\"error\":\"ACP requires VANTREL_PROJECT\"}\n");
    }
    ScopedEnv logged_out("VANTREL_CLOUD_TOKEN", std::nullopt);
    SpawnedProgram anonymous({"acp"});
    const Finished finished = anonymous.finish(false);
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err, "{\"error\":\"请先登录 Vantrel 账户\"}\n");
}

TEST_F(AcpCommand, HandshakeAndRequestsOutsideASession) {
    start();
    // A refused version does not end the process: the same child accepts version 1 in the next
    // request.
    EXPECT_EQ(ask(1, "initialize", {{"protocolVersion", 2}})["error"], error_data("仅支持 ACP v1"));
    const Json initialized = ask(2, "initialize", {{"protocolVersion", 1}, {"clientCapabilities", Json::object()}});
    EXPECT_EQ(initialized["result"]["protocolVersion"], 1);
    EXPECT_EQ(initialized["result"]["agentCapabilities"]["loadSession"], true);
    EXPECT_EQ(initialized["result"]["authMethods"], Json::array());
    EXPECT_FALSE(initialized["result"].contains("agentInfo"));
    EXPECT_EQ(ask(3, "session/list", Json::object())["error"]["code"], -32601);
    const Json prompt = {{"sessionId", kSessionId}, {"prompt", {{{"type", "text"}, {"text", "hi"}}}}};
    EXPECT_EQ(ask(4, "session/prompt", prompt)["error"], error_data("请先创建会话"));
    // A cancel while idle writes nothing: the next answer is the next line.
    send(Json{{"jsonrpc", "2.0"}, {"method", "session/cancel"}, {"params", {{"sessionId", kSessionId}}}});
    EXPECT_EQ(ask(5, "initialize", {{"protocolVersion", 1}})["id"], 5);
}

TEST_F(AcpCommand, TheMcpServerListMustNameThisProgramServingThisProject) {
    TempDir places;
    // The symbolic link is accepted and the second path to the same bytes is refused, so what
    // counts is the path after links are resolved, not the content.
    const fs::path link = places.path() / "vantrel-link";
    fs::create_symlink(kVantrelProgram, link);
    // Another path to the same bytes: a hard link where possible, else a copy.
    const fs::path other = places.path() / "vantrel-copy";
    // Hard links cannot cross file systems. The error code overload reports that without throwing,
    // and the copy takes over.
    std::error_code linked;
    fs::create_hard_link(kVantrelProgram, other, linked);
    if (linked) fs::copy_file(kVantrelProgram, other);
    const Json ours = Json::array({"mcp", "--project", project.id});
    struct Case {
        const char* what;
        Json servers;
        const char* refusal;  // nullptr: accepted
    };
    const Case cases[] = {
        {"no entry", Json::array(), "内置 Agent 只连接当前项目的 Vantrel MCP"},
        {"two entries", Json::array({our_entry(), our_entry()}), "内置 Agent 只连接当前项目的 Vantrel MCP"},
        {"a link to the program", Json::array({entry(link.string(), ours)}), nullptr},
        {"another file", Json::array({entry(other.string(), ours)}), "MCP 程序不是当前 Vantrel"},
        {"another project",
         Json::array({entry(kVantrelProgram, Json::array({"mcp", "--project", "2f0c7b9e-5d7c-4a53-a0a8-9d87c9f1e1aa"}))}),
         "MCP 必须绑定当前项目"},
        {"no project", Json::array({entry(kVantrelProgram, Json::array({"mcp"}))}), "MCP 必须绑定当前项目"},
        {"no args", Json::array({entry(kVantrelProgram, std::nullopt)}), "MCP 必须绑定当前项目"},
        {"not a list", Json::object(), "缺少项目 MCP 配置"},
        {"no command", Json::array({Json{{"args", ours}}}), "MCP 程序缺失"},
    };
    start();
    int id = 0;
    // One child answers all cases, so a refusal must leave it able to handle the next request.
    for (const Case& c : cases) {
        const Json answer = ask(++id, "session/new", session_params(c.servers));
        if (c.refusal) EXPECT_EQ(answer["error"], error_data(c.refusal)) << c.what;
        else EXPECT_TRUE(answer["result"]["sessionId"].is_string()) << c.what << answer;
    }
}

TEST_F(AcpCommand, ANewSessionIsWrittenAtOnceInAnOwnerOnlyFolder) {
    // The folder is made beforehand and opened to 0755, so the 0700 expected below shows that the
    // agent tightens an existing folder, not just one it creates.
    MUST(create_folder_with_parents(sessions_folder()));
    ::chmod(sessions_folder().c_str(), 0755);
    start();
    const Json answer = ask(1, "session/new", session_params(Json::array({our_entry()})));
    const std::string id = answer["result"]["sessionId"];
    EXPECT_EQ(answer["result"].size(), 1u);
    const Json expected = {{"project_id", project.id},
                           {"identity", builtin_agent::build_builtin_agent_identity()},
                           {"messages", Json::array()},
                           {"provider_model", nullptr},
                           {"pending", nullptr},
                           {"updates", Json::array()}};
    // The text is compared, not the parsed value, so key order, layout and the explicit nulls are
    // part of the check.
    EXPECT_EQ(read_text(session_path(id)), to_pretty_json(expected));
    struct stat info {};
    ASSERT_EQ(::stat(sessions_folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A prompt the turn refuses before it reads the session leaves the file as it was.
    const Json image = {{"type", "image"}, {"data", "AAAA"}, {"mimeType", "image/png"}};
    // The image makes the whole prompt fail, and the "hi" beside it must not be recorded either.
    const Json prompt = {{"sessionId", id}, {"prompt", {{{"type", "text"}, {"text", "hi"}}, image}}};
    EXPECT_EQ(ask(2, "session/prompt", prompt)["error"],
              error_data("请先把媒体导入项目，在消息中引用素材；当前内置 Agent 接收文本消息"));
    EXPECT_EQ(read_text(session_path(id)), to_pretty_json(expected));
}

TEST_F(AcpCommand, LoadingReplaysTheSavedConversation) {
    start();
    EXPECT_EQ(ask(1, "session/load", load_params("abc"))["error"],
              error_data("invalid UUID: expected 32 hexadecimal digits, hyphenated, braced or with urn:uuid:"));
    // The bad id has to be refused before any folder is created for it.
    EXPECT_FALSE(fs::exists(MUST(store::agent_workspace_dir(project.id)) / "viz"));

    const std::string composed =
        "You are the Vantrel video editing assistant.\nProject: demo\nCurrent user request: cut the silence";
    // Two chunks come out of these three messages: the system message and the tool call are
    // skipped, and the composed user text is reduced to what follows "Current user request: ".
    const Json messages = Json::array(
        {Json{{"role", "system"}, {"content", "rules"}},
         Json{{"role", "user"}, {"content", {{{"type", "text"}, {"text", composed}}}}},
         Json{{"role", "assistant"}, {"id", nullptr}, {"content", {{{"type", "toolcall"}, {"id", "c1"}}, {{"type", "text"}, {"text", "Done"}}}}}});
    save_session(saved_session(messages));
    EXPECT_EQ(ask(2, "session/load", load_params(kSessionId))["params"]["update"],
              text_chunk("user_message_chunk", "cut the silence"));
    EXPECT_EQ(next()["params"], Json({{"sessionId", kSessionId}, {"update", text_chunk("agent_message_chunk", "Done")}}));
    EXPECT_EQ(next(), Json({{"jsonrpc", "2.0"}, {"id", 2}, {"result", Json::object()}}));

    // Saved updates are replayed exactly, in place of the messages.
    const Json updates = Json::array({text_chunk("user_message_chunk", "hi"),
                                      Json{{"sessionUpdate", "tool_call"}, {"toolCallId", "t1"}, {"title", "Import"}},
                                      text_chunk("agent_message_chunk", "ok")});
    // The same child loads the same id again, so it must read the changed file from disk and not
    // reuse what it loaded before.
    save_session(saved_session(messages, updates));
    EXPECT_EQ(ask(3, "session/load", load_params(kSessionId))["params"]["update"], updates[0]);
    EXPECT_EQ(next()["params"]["update"], updates[1]);
    EXPECT_EQ(next()["params"]["update"], updates[2]);
    EXPECT_EQ(next()["id"], 3);
}

TEST_F(AcpCommand, ALoadNormalisesTheFileAndRefusesAnotherIdentity) {
    Json content = saved_session(Json::array());
    // An unknown key, which the load drops when it rewrites the file. The fields missing from this
    // content are filled with null or an empty list.
    content["notes"] = "old";
    save_session(content);
    start();
    EXPECT_EQ(ask(1, "session/load", load_params(kSessionId)), Json({{"jsonrpc", "2.0"}, {"id", 1}, {"result", Json::object()}}));
    const Json rewritten = MUST(parse_json(read_text(session_path(kSessionId))));
    EXPECT_FALSE(rewritten.contains("notes"));
    EXPECT_EQ(rewritten["provider_model"], nullptr);
    EXPECT_EQ(rewritten["pending"], nullptr);
    EXPECT_EQ(rewritten["updates"], Json::array());

    {
        // The file gets an identity built under another token, while the running child keeps the
        // environment it was started with. The cached login must be forgotten first, or the new
        // token might not be used.
        ScopedEnv another_login("VANTREL_CLOUD_TOKEN", "another token");
        online::forget_cached_logins();
        save_session(saved_session(Json::array()));
    }
    EXPECT_EQ(ask(2, "session/load", load_params(kSessionId))["error"], error_data("会话与当前项目或模型不一致"));
    // `updates` and the nullable fields may be absent, as the first load showed, but `messages`
    // has no default.
    save_session(Json{{"project_id", project.id}, {"identity", builtin_agent::build_builtin_agent_identity()}});
    EXPECT_EQ(ask(3, "session/load", load_params(kSessionId))["error"], error_data("missing field `messages`"));
}

TEST_F(AcpCommand, TheClientStartsTheBuiltInAgentAndResumesItsSession) {
    // The current executable is this test binary, so the client is pointed at the real program to
    // start as the agent.
    set_current_executable_for_testing(fs::path(kVantrelProgram));
    // Undoes the process-wide override even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { set_current_executable_for_testing(std::nullopt); }
    } restore;
    agent::AgentRun run = test_agent_run(project.id);
    CancelSignal never = make_cancel_signal(runtime_context().get_executor());
    auto first = block_on(agent::start_agent_session({project.id, "viz", "r1", std::string("hi")}, run, never.receiver));
    ASSERT_TRUE(first.ok()) << first.error().full_text();
    EXPECT_TRUE((*first)->new_session);
    // Copied out because `first` is overwritten before the comparison with the second session.
    const std::string session_id = (*first)->session_id;
    EXPECT_TRUE(fs::exists(session_path(session_id)));
    first = Error("dropped");  // stops the first agent

    run = test_agent_run(project.id);
    // Same project and "viz" but a new run id: the saved session must be picked up by a newly
    // started agent.
    auto second = block_on(agent::start_agent_session({project.id, "viz", "r2", std::string("again")}, run, never.receiver));
    ASSERT_TRUE(second.ok()) << second.error().full_text();
    EXPECT_FALSE((*second)->new_session);
    EXPECT_EQ((*second)->session_id, session_id);
}

}  // namespace
}  // namespace vantrel::testing
