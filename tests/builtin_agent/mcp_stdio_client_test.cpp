// The built-in agent's MCP client against a real tool server child (the
// fake server of fake_mcp_server/): the handshake it sends, the two time
// limits, paged listing, calls answered out of order, the child's
// environment, failures, and that no way of ending leaves the child alive.

#include "builtin_agent/mcp_stdio_client.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/types.h>

#include <boost/asio/detached.hpp>

#include "base/process.h"
#include "tests/support/built_programs.h"
#include "tests/support/child_processes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::builtin_agent {
namespace {

using namespace std::chrono_literals;
using Client = std::unique_ptr<McpStdioClient>;

// Drives McpStdioClient against a child process whose behaviour is picked by a mode word. server()
// builds the options; the child then writes its pid and the lines it reads into this test's
// directory, where server_pid() and received() find them. Most of the work happens in coroutines
// run by block_on, with the checks made after it returns. For calls that overlap, start_call()
// runs one on the side and answer_of() waits for its slot to fill. A client that goes out of scope
// must take its child with it, which running_servers() checks from outside.
class McpStdioClientTest : public ::testing::Test {
protected:
    // Both limits are far longer than a healthy exchange needs, so a slow machine does not fail a
    // test by itself. Tests about time lower the one limit they are after.
    McpClientOptions server(std::string mode) const {
        return {.program = testing::kFakeMcpServerProgram,
                .arguments = {std::move(mode)},
                .set_environment = {{"FAKE_MCP_LOG", log_path().string()},
                                    {"FAKE_MCP_PID_FILE", pid_path().string()}},
                .remove_environment = {},
                .handshake_limit = 60s,
                .discovery_limit = 60s};
    }

    std::filesystem::path log_path() const { return dir.path() / "received.jsonl"; }
    std::filesystem::path pid_path() const { return dir.path() / "pid"; }

    // The lines the server read, parsed.
    std::vector<Json> received() const {
        // The server logs one message per line, so each line has to parse alone; MUST does not let
        // a broken one pass.
        std::vector<Json> lines;
        std::istringstream text(testing::read_text(log_path()));
        for (std::string line; std::getline(text, line);) lines.push_back(MUST(parse_json(line)));
        return lines;
    }

    // The server's pid: written before it reads anything, so there once it answered.
    pid_t server_pid() const { return testing::wait_for_pid_file(pid_path(), 60s); }

    // GoogleTest builds a new fixture for each test, so the log starts empty and line counts are
    // exact. Cases looping inside one test do share the directory.
    testing::TempDir dir;
};

// The fake servers this test process started that still run.
std::vector<pid_t> running_servers() { return testing::children_mentioning("vantrel-fake-mcp-server"); }

Task<Result<Client>> connect(McpClientOptions options) { co_return co_await McpStdioClient::connect(std::move(options)); }

// For tests that need just the outcome of connecting. The client, if there is one, is returned
// after block_on has finished.
Result<Client> connected(McpClientOptions options) { return block_on(connect(std::move(options))); }

// Not a coroutine: GCC 12 cannot pass a string literal to one inside a co_await expression.
Task<Result<Json>> call(McpStdioClient& client, const char* name, Json arguments = Json::object()) {
    return client.call_tool(name, std::move(arguments));
}

// A call started beside the caller on its executor; its answer lands in the slot.
using AnswerSlot = std::shared_ptr<std::optional<Result<Json>>>;

// The name and the slot are held by value in the coroutine's frame, so they outlive the function
// that started it. The client is a bare pointer and has to stay alive until the call ends.
Task<void> call_into(McpStdioClient* client, std::string name, AnswerSlot slot) {
    auto answer = co_await client->call_tool(std::move(name), Json::object());
    slot->emplace(std::move(answer));
}

AnswerSlot start_call(const asio::any_io_executor& executor, McpStdioClient& client, std::string name) {
    auto slot = std::make_shared<std::optional<Result<Json>>>();
    // Nobody awaits a detached coroutine, so the slot is the one way its answer gets back to the
    // test.
    asio::co_spawn(executor, call_into(&client, std::move(name), slot), asio::detached);
    return slot;
}

// Polls without a limit: if the call never ends, neither does this. The answer is moved out of the
// slot, so a slot can be read once.
Task<Result<Json>> answer_of(AnswerSlot slot) {
    while (!*slot) co_await sleep_for(5ms);
    co_return std::move(**slot);
}

TEST_F(McpStdioClientTest, TheHandshakeAnnouncesTheProtocolAndThisBuildThenSaysItIsInitialized) {
    const auto client = block_on([](McpClientOptions options) -> Task<Result<void>> {
        auto client = co_await McpStdioClient::connect(std::move(options));
        if (!client.ok()) co_return std::move(client).error();
        // The initialized notification gets no answer that would show it has arrived. After the
        // shutdown the child is gone and its log no longer changes.
        co_await client.value()->shut_down();
        co_return ok();
    }(server("serve")));
    ASSERT_TRUE(client.ok()) << client.error().full_text();

    const std::vector<Json> lines = received();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(to_compact_json(lines[0]),
              R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
              R"("capabilities":{},"clientInfo":{"name":"vantrel","version":")" VANTREL_VERSION R"("}}})");
    EXPECT_EQ(lines[1]["method"], "notifications/initialized");
    // A message without an id is a notification in JSON-RPC, and the server must not answer it.
    EXPECT_FALSE(lines[1].contains("id"));
}

TEST_F(McpStdioClientTest, ServersThatStayQuietFailWithTheLimitOfTheirStep) {
    struct Case {
        const char* mode;
        std::chrono::milliseconds handshake_limit;
        std::chrono::milliseconds discovery_limit;
        const char* message;
    };
    // Each case shortens the limit of the step that stays quiet and leaves the other at 60
    // seconds. "deaf" never answers the handshake, so connect fails; "no-listing" gets past it and
    // fails in list_tools. The message tells which limit ended the wait.
    for (const Case& c : {Case{"deaf", 300ms, 60s, "MCP 连接超时"}, Case{"no-listing", 60s, 300ms, "MCP 工具发现超时"}}) {
        SCOPED_TRACE(c.mode);
        McpClientOptions options = server(c.mode);
        options.handshake_limit = c.handshake_limit;
        options.discovery_limit = c.discovery_limit;
        const auto started = std::chrono::steady_clock::now();
        const auto listed = block_on([](McpClientOptions options) -> Task<Result<std::vector<McpTool>>> {
            auto client = co_await McpStdioClient::connect(std::move(options));
            if (!client.ok()) co_return std::move(client).error();
            co_return co_await client.value()->list_tools();
        }(std::move(options)));
        ASSERT_FALSE(listed.ok());
        EXPECT_EQ(listed.error().message(), c.message);
        // The lower bound shows that the client really waited for its limit and did not fail early
        // for another reason.
        EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
        EXPECT_EQ(running_servers(), std::vector<pid_t>{});
    }
}

TEST_F(McpStdioClientTest, ToolsOfEveryPageAreListedInOrder) {
    const auto tools = block_on([](McpClientOptions options) -> Task<Result<std::vector<McpTool>>> {
        auto client = co_await McpStdioClient::connect(std::move(options));
        if (!client.ok()) co_return std::move(client).error();
        auto listed = co_await client.value()->list_tools();
        co_await client.value()->shut_down();
        co_return listed;
    }(server("two-pages")));
    ASSERT_TRUE(tools.ok()) << tools.error().full_text();
    std::vector<std::string> names;
    for (const McpTool& tool : *tools) names.push_back(tool.name);
    EXPECT_EQ(names, (std::vector<std::string>{"get_project", "search_assets", "echo"}));
    EXPECT_EQ(tools->at(0).description, "The get_project tool.");
    EXPECT_EQ(tools->at(0).input_schema["type"], "object");

    const std::vector<Json> lines = received();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2]["params"], Json::object());
    EXPECT_EQ(lines[3]["params"], (Json{{"cursor", "page-2"}}));
}

TEST_F(McpStdioClientTest, CallsRunSideBySideAndEachGetsItsOwnAnswer) {
    // "hold" is answered only after "release", so its answer comes second.
    const auto answers = block_on([](McpClientOptions options) -> Task<Result<std::pair<Json, Json>>> {
        auto connected = co_await McpStdioClient::connect(std::move(options));
        if (!connected.ok()) co_return std::move(connected).error();
        Client client = std::move(connected).value();
        AnswerSlot hold = start_call(co_await asio::this_coro::executor, *client, "hold");
        // Gives "hold" time to reach the server first. If "release" overtook it, the server would
        // have nothing to release, "hold" would stay unanswered and answer_of() would wait
        // forever.
        co_await sleep_for(50ms);
        auto released = co_await call(*client, "release");
        auto held = co_await answer_of(hold);
        // Shuts down before looking at the results, so the early returns below also leave an ended
        // child.
        co_await client->shut_down();
        if (!released.ok()) co_return std::move(released).error();
        if (!held.ok()) co_return std::move(held).error();
        // The pair is put together as held, then released, the reverse of the order in which the
        // answers arrived.
        co_return std::pair{*held, *released};
    }(server("serve")));
    ASSERT_TRUE(answers.ok()) << answers.error().full_text();
    EXPECT_EQ(answers->first["content"][0]["text"], "held");
    EXPECT_EQ(answers->second["content"][0]["text"], "released");
}

TEST_F(McpStdioClientTest, TheChildGetsTheEnvironmentAsked) {
    // Both variables are set in this process, so the child would inherit them. One must come
    // through unchanged and the other must be taken out by remove_environment.
    const testing::ScopedEnv inherited("MCP_TEST_INHERITED", "kept");
    const testing::ScopedEnv removed("MCP_TEST_KEY", "secret");
    McpClientOptions options = server("serve");
    // Added to the list from server(), not put in its place, because the log and pid file
    // variables have to remain.
    options.set_environment.emplace_back("VANTREL_AGENT_KIND", "viz");
    options.remove_environment = {"MCP_TEST_KEY"};
    const auto answer = block_on([](McpClientOptions options) -> Task<Result<Json>> {
        auto client = co_await McpStdioClient::connect(std::move(options));
        if (!client.ok()) co_return std::move(client).error();
        Json arguments{{"names", Json::array({"VANTREL_AGENT_KIND", "MCP_TEST_KEY", "MCP_TEST_INHERITED"})}};
        co_return co_await call(*client.value(), "environment", std::move(arguments));
    }(std::move(options)));
    ASSERT_TRUE(answer.ok()) << answer.error().full_text();
    // The values come back as JSON inside a text block and are parsed a second time. The server
    // reports an unset variable as null, so null shows the key was removed and not merely emptied.
    EXPECT_EQ(MUST(parse_json((*answer)["content"][0]["text"].get<std::string>())),
              (Json{{"VANTREL_AGENT_KIND", "viz"}, {"MCP_TEST_KEY", nullptr}, {"MCP_TEST_INHERITED", "kept"}}));
}

TEST_F(McpStdioClientTest, FailuresCarryTheirOwnText) {
    McpClientOptions missing = server("serve");
    missing.program = dir.path() / "no-such-server";
    const auto not_started = connected(std::move(missing));
    ASSERT_FALSE(not_started.ok());
    // The system's own reason must reach the message, so that a wrong program path can be
    // recognised.
    EXPECT_NE(not_started.error().message().find("No such file"), std::string::npos) << not_started.error().message();

    // An error answer passes its message; a server that dies fails the call
    // it died on and every later one.
    const auto outcomes = block_on([](McpClientOptions options) -> Task<std::vector<std::string>> {
        auto connected = co_await McpStdioClient::connect(std::move(options));
        if (!connected.ok()) co_return std::vector<std::string>{connected.error().message()};
        Client client = std::move(connected).value();
        std::vector<std::string> texts;
        // The order matters. The unknown tool gets an error answer and leaves the server running,
        // "crash" ends it without an answer, and "echo" then meets a connection that is already
        // gone.
        for (const char* name : {"no_such_tool", "crash", "echo"}) {
            auto answer = co_await call(*client, name);
            texts.push_back(answer.ok() ? to_compact_json(*answer) : answer.error().message());
        }
        co_return texts;
    }(server("serve")));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"Unknown tool: no_such_tool", "MCP 服务已断开", "MCP 服务已断开"}));
}

TEST_F(McpStdioClientTest, EveryWayOfLettingGoEndsTheChild) {
    struct Case {
        const char* name;
        const char* mode;
        // What the task does with its client; the child must be gone after it.
        Task<void> (*let_go)(Client);
    };
    // A client is passed by value into let_go, so it is destroyed with that coroutine at the
    // latest. The first case does nothing more than that.
    const Case cases[] = {
        {"dropped while idle", "serve", [](Client) -> Task<void> { co_return; }},
        {"dropped with a call waiting", "serve",
         [](Client client) -> Task<void> {
             Task<Result<Json>> hold = client->call_tool("hold", Json::object());
             (void)co_await race_cancellable(std::move(hold), sleep_for(100ms));
         }},
        {"shut down with a call waiting", "serve",
         [](Client client) -> Task<void> {
             AnswerSlot hold = start_call(co_await asio::this_coro::executor, *client, "hold");
             co_await sleep_for(50ms);
             co_await client->shut_down();
             const auto held = co_await answer_of(hold);
             // The shutdown has to fail the waiting call. If it were left open, answer_of() would
             // never return.
             EXPECT_EQ(held.ok() ? "answered" : held.error().message(), "MCP 服务已断开");
         }},
        {"shut down while it ignores the end of its input and SIGTERM", "stubborn",
         [](Client client) -> Task<void> { co_await client->shut_down(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory. Without this, server_pid() could read the pid of the
        // previous case's child and pass on a process that ended long ago.
        std::filesystem::remove(pid_path());
        const bool connected = block_on([](McpClientOptions options, Task<void> (*let_go)(Client)) -> Task<bool> {
            auto client = co_await McpStdioClient::connect(std::move(options));
            if (!client.ok()) co_return false;
            co_await let_go(std::move(client).value());
            co_return true;
        }(server(c.mode), c.let_go));
        ASSERT_TRUE(connected);
        // Checks the child by its pid and then looks for other fake servers still running. The
        // stubborn one ignores both the end of its input and SIGTERM, so the client has to end it
        // by stronger means.
        EXPECT_TRUE(testing::reaped_and_gone(server_pid()));
        EXPECT_EQ(running_servers(), std::vector<pid_t>{});
    }
}

TEST_F(McpStdioClientTest, AnAbandonedHandshakeEndsTheChild) {
    // The turn's deadline or cancel drops the connect while it waits.
    const auto outcome = block_on([](McpClientOptions options) -> Task<bool> {
        // The deaf server never answers and the handshake limit is 60 seconds, so the 200 ms timer
        // wins the race and the connect is dropped halfway. No client object exists yet at that
        // point, so the abandoned connect itself has to end the child.
        Task<Result<Client>> connecting = connect(std::move(options));
        const auto finished = co_await race_cancellable(std::move(connecting), sleep_for(200ms));
        co_return finished.has_value();
    }(server("deaf")));
    EXPECT_FALSE(outcome);
    EXPECT_EQ(running_servers(), std::vector<pid_t>{});
}

TEST_F(McpStdioClientTest, AnAbandonedCallLeavesTheConnectionUsable) {
    const auto answer = block_on([](McpClientOptions options) -> Task<Result<Json>> {
        auto connected = co_await McpStdioClient::connect(std::move(options));
        if (!connected.ok()) co_return std::move(connected).error();
        Client client = std::move(connected).value();
        // The server keeps this call open and nothing releases it. Dropping the wait must affect
        // this call alone: the connection stays up, and the later "echo" gets its own answer.
        Task<Result<Json>> hold = client->call_tool("hold", Json::object());
        (void)co_await race_cancellable(std::move(hold), sleep_for(50ms));
        Json arguments{{"clip", "c1"}};
        co_return co_await call(*client, "echo", std::move(arguments));
    }(server("serve")));
    ASSERT_TRUE(answer.ok()) << answer.error().full_text();
    EXPECT_EQ((*answer)["content"][0]["text"], R"({"clip":"c1"})");
}

}  // namespace
}  // namespace vantrel::builtin_agent
