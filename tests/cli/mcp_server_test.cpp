/*
 * Talks to the program's MCP server over its standard streams, one JSON-RPC message per line, and
 * checks the answers, their order and the exit status. A test starts the server, initializes it
 * where tools are needed, then sends a line and reads what comes back. Output is a single stream,
 * so an answer left unread would be taken for the answer to a later request. Calls that must stay
 * busy run a scripted FFmpeg that sleeps, which lets the tests check cancellation, the limit on
 * parallel calls and the clean-up of child processes.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "base/json.h"
#include "tests/support/file_openings.h"
#include "tests/support/golden_file.h"
#include "tests/support/json_keys.h"
#include "tests/support/poll_until.h"
#include "tests/support/scripted_ffmpeg.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

// Sent twice in the table of protocol faults: the first is accepted, the second must be refused.
constexpr const char* kInitialize = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})";
constexpr const char* kCancelledText = "工具请求已取消；已完成的操作保留";

// The id, arguments and meta are pasted in as raw JSON. So "7" becomes a number and "\"p1\"" a
// string, and wrong types such as "[]" for the arguments can be sent on purpose. An empty meta
// leaves out "_meta" altogether.
std::string call_line(const std::string& id, const std::string& tool, const std::string& arguments = "{}",
                      const std::string& meta = "") {
    std::string params = R"({"name":")" + tool + R"(","arguments":)" + arguments;
    if (!meta.empty()) params += R"(,"_meta":)" + meta;
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"tools/call","params":)" + params + "}}";
}

// A notification without an id of its own, so the server writes no answer to it. The id is raw
// JSON and has to match the call's id in type as well: 7 and "7" are different requests.
std::string cancel_line(const std::string& id) {
    return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" + id + "}}";
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing or
// malformed line yields a null value, so the caller's own checks then fail as well.
Json parsed_line(const std::optional<std::string>& line) {
    EXPECT_TRUE(line.has_value());
    if (!line) return Json();
    auto value = parse_json(*line);
    EXPECT_TRUE(value.ok()) << *line;
    return value.ok() ? *value : Json();
}

class McpServer : public ::testing::Test {
protected:
    // Also serves to restart: the new process is launched before the assignment destroys the old
    // one, and both use the same home. The new server has to be initialized again.
    void start(std::vector<std::string> args = {"mcp"}) { server_ = std::make_unique<SpawnedProgram>(args); }
    // Reads exactly one line. A call with a progress token writes notifications before its result,
    // so such calls use send and read their lines one at a time.
    Json ask(const std::string& line) {
        server_->send(line);
        return parsed_line(server_->read_line());
    }
    void initialize(const char* version = "2025-11-25") {
        const Json answer = ask(std::string(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")") +
                                version + "\"}}");
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(answer.contains("result")) << answer;
    }
    // A ping answered next shows that nothing else was written before it.
    void expect_nothing_pending() {
        // Ping is answered before initialization and while calls are running, so this check fits
        // at different points of a session. The string id cannot clash with the numeric ids of
        // running calls.
        server_->send(R"({"jsonrpc":"2.0","id":"probe","method":"ping"})");
        EXPECT_EQ(server_->read_line(), R"({"jsonrpc":"2.0","id":"probe","result":{}})");
    }

    TempHome home_;
    // Declared after home_ and so destroyed before it: the server is let go while its home still
    // exists.
    std::unique_ptr<SpawnedProgram> server_;
};

// The rows share one server and their order matters. Those before the first initialize expect
// "Initialize first", and those after it reach the checks on methods and arguments. Each bad line
// must leave the server fit to answer the next one.
TEST_F(McpServer, AnswersProtocolFaultsAndCarriesOn) {
    struct Case {
        std::string line;
        std::string answer;  // empty: nothing is written
    };
    // The outer object and "params" make two levels, and 125 arrays bring the depth to 127, the
    // deepest that is still parsed.
    const std::string nested_127 = R"({"jsonrpc":"2.0","id":"deep","method":"ping","params":{"a":)" +
                                   std::string(125, '[') + std::string(125, ']') + "}}";
    // One array more makes 128 levels. The whole line is refused, so its id is never read and the
    // answer carries null.
    const std::string nested_128 = R"({"jsonrpc":"2.0","id":"deep","method":"ping","params":{"a":)" +
                                   std::string(126, '[') + std::string(126, ']') + "}}";
    // The order of the server's checks shows in the answers. A broken envelope is reported before
    // a bad id type, so {"id":{"x":1}} gets its object id echoed back. An unknown method before
    // initialization still gets "Initialize first". A second initialize without a version is told
    // about the version, not that it came too late. An id of 1.0 is refused although its value is
    // whole, and a null cursor counts as a cursor.
    const std::vector<Case> cases = {
        {"", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
        {"  \r", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
        {"{\"jsonrpc\":", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
        {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request id"}})"},
        {R"({"jsonrpc":"2.0","id":1.0,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request id"}})"},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request id"}})"},
        {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request id"}})"},
        {R"({"jsonrpc":"2.0","id":"a","method":"ping"})", R"({"jsonrpc":"2.0","id":"a","result":{}})"},
        {R"({"jsonrpc":"2.0","id":-7,"method":"ping"})", R"({"jsonrpc":"2.0","id":-7,"result":{}})"},
        {R"({"id":{"x":1}})", R"({"jsonrpc":"2.0","id":{"x":1},"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"1.0","id":3,"method":"ping"})", R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":3,"method":7})", R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","method":5})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", ""},
        {R"({"jsonrpc":"2.0","method":"whatever/else","params":[1]})", ""},
        {R"({"jsonrpc":"2.0","id":4,"method":"tools/list"})", R"({"jsonrpc":"2.0","id":4,"error":{"code":-32002,"message":"Initialize first"}})"},
        {R"({"jsonrpc":"2.0","id":4,"method":"nothing/here"})", R"({"jsonrpc":"2.0","id":4,"error":{"code":-32002,"message":"Initialize first"}})"},
        {R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":{"protocolVersion":20250618}})", R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Missing protocolVersion"}})"},
        {kInitialize, "initialized"},
        {kInitialize, R"({"jsonrpc":"2.0","id":0,"error":{"code":-32600,"message":"Already initialized"}})"},
        {R"({"jsonrpc":"2.0","id":6,"method":"initialize"})", R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"Missing protocolVersion"}})"},
        {R"({"jsonrpc":"2.0","id":7,"method":"resources/list"})", R"({"jsonrpc":"2.0","id":7,"error":{"code":-32601,"message":"Method not found"}})"},
        {R"({"jsonrpc":"2.0","id":8,"method":"tools/list","params":{"cursor":null}})", R"({"jsonrpc":"2.0","id":8,"error":{"code":-32602,"message":"Invalid cursor; tool list fits in one page"}})"},
        {call_line("9", "no_such_tool"), R"({"jsonrpc":"2.0","id":9,"error":{"code":-32602,"message":"Unknown tool"}})"},
        {call_line("10", "List_projects"), R"({"jsonrpc":"2.0","id":10,"error":{"code":-32602,"message":"Unknown tool"}})"},
        {call_line("11", "list_projects", "[]"), R"({"jsonrpc":"2.0","id":11,"error":{"code":-32602,"message":"Invalid arguments or progressToken"}})"},
        {call_line("12", "list_projects", "null"), R"({"jsonrpc":"2.0","id":12,"error":{"code":-32602,"message":"Invalid arguments or progressToken"}})"},
        {call_line("13", "list_projects", "{}", R"({"progressToken":1.5})"), R"({"jsonrpc":"2.0","id":13,"error":{"code":-32602,"message":"Invalid arguments or progressToken"}})"},
        {call_line("14", "list_projects", "{}", R"({"progressToken":{}})"), R"({"jsonrpc":"2.0","id":14,"error":{"code":-32602,"message":"Invalid arguments or progressToken"}})"},
        {cancel_line("99"), ""},
        {R"({"jsonrpc":"2.0","method":"notifications/cancelled"})", ""},
        {nested_127, R"({"jsonrpc":"2.0","id":"deep","result":{}})"},
        {nested_128, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
    };
    start();
    for (const auto& c : cases) {
        server_->send(c.line);
        if (c.answer.empty()) {
            expect_nothing_pending();
        } else if (c.answer == "initialized") {
            // "initialized" is a marker in the table, not the expected text. The content of a
            // successful answer is checked in the version test.
            EXPECT_TRUE(parsed_line(server_->read_line()).contains("result")) << c.line;
        } else {
            EXPECT_EQ(server_->read_line(), c.answer) << c.line;
        }
    }
    // The expected answers were read line by line, so anything left in the output would be a
    // surplus message.
    const Finished finished = server_->finish();
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err, "");
}

TEST_F(McpServer, NegotiatedVersionDecidesOutputSchemasAndStructuredContent) {
    struct Case {
        const char* requested;
        const char* negotiated;
        bool schemas;
    };
    // A supported version is returned unchanged, and the unknown 1999-01-01 is answered with
    // 2025-11-25. Output schemas and structured content appear from 2025-06-18 onwards.
    const Case cases[] = {{"2024-11-05", "2024-11-05", false},
                          {"2025-03-26", "2025-03-26", false},
                          {"2025-06-18", "2025-06-18", true},
                          {"2025-11-25", "2025-11-25", true},
                          {"1999-01-01", "2025-11-25", true}};
    for (const auto& c : cases) {
        // A server accepts initialize only once, so each version needs a new process.
        start();
        const Json init = ask(std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")") +
                              c.requested + R"(","capabilities":{},"clientInfo":{"name":"t"}}})");
        EXPECT_EQ(init["result"]["protocolVersion"], c.negotiated);
        EXPECT_EQ(to_compact_json(init["result"]["capabilities"]), R"({"tools":{}})");
        EXPECT_EQ(to_compact_json(init["result"]["serverInfo"]), R"({"name":"vantrel","version":"0.10.15"})");
        // Counts bytes, not characters. An edit to the instructions that alters their length has
        // to change this number too.
        EXPECT_EQ(init["result"]["instructions"].get<std::string>().size(), 844u);

        const Json list = ask(R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{}})");
        const Json& tools = list["result"]["tools"];
        EXPECT_EQ(entry_names(tools), golden_catalogue_tool_names());
        EXPECT_FALSE(list["result"].contains("nextCursor"));
        // The schema in the tool list and the structured content in the call below must switch
        // together, so one flag drives both checks.
        for (const Json& tool : tools) EXPECT_EQ(tool.contains("outputSchema"), c.schemas) << c.requested << " " << tool["name"];

        const Json call = ask(call_line("3", "list_projects"));
        EXPECT_EQ(to_compact_json(call["result"]["content"]), R"([{"type":"text","text":"[]"}])");
        EXPECT_EQ(call["result"]["isError"], false);
        EXPECT_EQ(call["result"].contains("structuredContent"), c.schemas) << c.requested;
        if (c.schemas) {
            // The tool's result is an array, while MCP wants an object here, so the array is
            // wrapped under "result". The text content above carries it unwrapped.
            EXPECT_EQ(to_compact_json(call["result"]["structuredContent"]), R"({"result":[]})");
        }
        EXPECT_EQ(server_->finish().status, 0);
    }
}

TEST_F(McpServer, ProgressTokensOpenAndCloseACall) {
    start();
    initialize();
    // Three lines follow: progress 0 of 1, progress 1 of 1, then the result. The closing
    // notification has to come before the answer.
    server_->send(call_line("\"p1\"", "list_projects", "{}", R"({"progressToken":"tok"})"));
    EXPECT_EQ(server_->read_line(),
              R"({"jsonrpc":"2.0","method":"notifications/progress","params":{"progressToken":"tok","progress":0,"total":1,"message":"正在执行工具"}})");
    EXPECT_EQ(server_->read_line(),
              R"({"jsonrpc":"2.0","method":"notifications/progress","params":{"progressToken":"tok","progress":1,"total":1,"message":"工具请求已结束；异步任务请按 jobId 查询"}})");
    EXPECT_EQ(parsed_line(server_->read_line())["id"], "p1");
    // A failing tool is a normal result with isError.
    const Json failed = ask(call_line("2", "get_project", R"({"projectId":"not-an-id"})"));
    // Comparing compact text fixes the order of the keys as well as their values. The call had no
    // progress token, so its result was the only line to read.
    EXPECT_EQ(to_compact_json(failed["result"]),
              R"({"isError":true,"content":[{"type":"text","text":"无效的项目或任务 ID"}]})");
}

TEST_F(McpServer, BoundServerSeesOnlyItsProject) {
    write_project(home_, current_project_document());
    const std::string other = "11111111-2222-4333-8444-555555555555";
    write_project(home_, current_project_document(other));
    // The first --project wins and the second is ignored, so the server is bound to kProjectId
    // although both projects are stored.
    start({"mcp", "--project", kProjectId, "--project", other});
    initialize();
    const Json listed = ask(call_line("1", "list_projects"));
    const Json& projects = listed["result"]["structuredContent"]["result"];
    ASSERT_EQ(projects.size(), 1u) << listed;
    EXPECT_EQ(projects[0]["id"], kProjectId);
    EXPECT_FALSE(projects[0].contains("history")) << "histories stay out of MCP results";

    // The refusal comes back as a tool result with isError, not as a JSON-RPC error, since the
    // request itself is well formed.
    const Json foreign = ask(call_line("2", "get_project", R"({"projectId":")" + other + "\"}"));
    EXPECT_EQ(to_compact_json(foreign["result"]),
              R"({"isError":true,"content":[{"type":"text","text":"此会话仅可编辑当前项目"}]})");
    const Json own = ask(call_line("3", "get_project", R"({"projectId":")" + std::string(kProjectId) + "\"}"));
    EXPECT_EQ(own["result"]["isError"], false);

    // "--project" as the last word leaves the server unbound.
    start({"mcp", "--project"});
    initialize();
    // Both stored projects are listed now, where the bound server showed one.
    EXPECT_EQ(ask(call_line("1", "list_projects"))["result"]["structuredContent"]["result"].size(), 2u);
}

TEST_F(McpServer, SetTimelineReadsTheProjectOnce) {
    // Found by its name, as a created project is.
    const std::filesystem::path folder =
        write_project(home_, current_project_document(), "edited-" + std::string(kProjectId).substr(0, 8));
    // Starts from the stored timeline and changes a single label, so the rest of what is sent back
    // is already known to be valid.
    Json timeline = read_stored_document(folder)["timeline"];
    timeline["clips"][0]["label"] = "renamed";
    start();
    initialize();
    // Counting starts after the test's own read and after initialization, so it covers the tool
    // call and not the set-up.
    FileOpenings openings(folder, "project.json");
    // The expected revision matches the stored one, 1. The successful edit then raises it to 2,
    // which is checked below.
    const Json arguments = {{"projectId", kProjectId}, {"expectedRevision", 1u}, {"timeline", timeline}};
    const Json answer = ask(call_line("1", "set_timeline", to_compact_json(arguments)));
    ASSERT_EQ(answer["result"]["isError"], false) << answer;
    // Taken before the document is read again below, because that read would open the file too.
    EXPECT_EQ(openings.take(), 1);
    const Json stored = read_stored_document(folder);
    EXPECT_EQ(stored["revision"], 2u);
    EXPECT_EQ(stored["timeline"]["clips"][0]["label"], "renamed");
}

TEST_F(McpServer, LinesUpToTheLimitAreParsedAndALongerOneEndsTheServer) {
    start();
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    // The limit of 8,388,608 bytes includes the line feed. The ping is 40 bytes long, so 8,388,567
    // spaces and one line feed fill it exactly. Trailing spaces are valid JSON and do not disturb
    // the parser.
    std::string exact = ping + std::string(8'388'608 - ping.size() - 1, ' ') + "\n";
    ASSERT_EQ(exact.size(), 8'388'608u);
    server_->write(exact);
    EXPECT_EQ(server_->read_line(), R"({"jsonrpc":"2.0","id":1,"result":{}})");

    // One space more gives 8,388,609 bytes. Unlike the faults in the table above, this ends the
    // server with status 1, and the ping inside gets no answer.
    std::string longer = ping + std::string(8'388'608 - ping.size(), ' ') + "\n";
    server_->write(longer);
    const Finished finished = server_->finish(false);
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err, "{\"error\":\"MCP 消息过大\"}\n");
}

TEST_F(McpServer, LastLineWithoutLineFeedIsAnswered) {
    start();
    // write adds no line feed, whereas send ends the line. Only the end of input tells the server
    // that this message is complete.
    server_->write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    server_->close_input();
    const Finished finished = server_->finish();
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.out, "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n");
}

TEST_F(McpServer, CancellationStopsTheCallAndItsChildWithoutClosingProgress) {
    TempDir tools;
    // Hangs from its first call, so a tool that runs it stays busy until stopped.
    ScriptedFfmpeg ffmpeg(tools.path(), "exec sleep 120", EncoderProbe::like_any_call);
    start();
    initialize();
    // The request id and the progress token are both the number 7; the cancellation below refers
    // to the id.
    server_->send(call_line("7", "doctor", "{}", R"({"progressToken":7})"));
    EXPECT_EQ(parsed_line(server_->read_line())["params"]["progress"], 0u);
    // Waits until the child process exists. Otherwise the cancellation could come before there was
    // anything to stop.
    ASSERT_TRUE(poll_until([&] { return !ffmpeg.pids().empty(); }));

    // The id is taken while the call runs, for every method; "7" is another id.
    EXPECT_EQ(ask(R"({"jsonrpc":"2.0","id":7,"method":"ping"})")["error"]["message"], "Duplicate active request id");
    EXPECT_EQ(ask(R"({"jsonrpc":"2.0","id":"7","method":"ping"})")["result"], Json::object());

    server_->send(cancel_line("7"));
    // The very next line must be the call's result. A closing progress notification would turn up
    // here first and have no id.
    const Json answer = parsed_line(server_->read_line());
    EXPECT_EQ(answer["id"], 7u) << answer;
    EXPECT_EQ(to_compact_json(answer["result"]),
              std::string(R"({"isError":true,"content":[{"type":"text","text":")") + kCancelledText + "\"}]}");
    expect_nothing_pending();
    // The answer may be written before the child has ended, so its end is polled for and not
    // checked at once.
    EXPECT_TRUE(poll_until([&] { return ffmpeg.all_gone(); }));
    // The id is free again once its response was written.
    EXPECT_EQ(ask(R"({"jsonrpc":"2.0","id":7,"method":"ping"})")["result"], Json::object());
}

TEST_F(McpServer, EightCallsRunAtOnceAndEndOfInputAbortsThem) {
    TempDir tools;
    // Hangs from its first call, so a tool that runs it stays busy until stopped.
    ScriptedFfmpeg ffmpeg(tools.path(), "exec sleep 120", EncoderProbe::like_any_call);
    start();
    initialize();
    // Sent without progress tokens, so the calls write nothing while they run and the later reads
    // find only the answers asked for.
    for (int id = 1; id <= 8; ++id) server_->send(call_line(std::to_string(id), "doctor"));
    // Eight child processes show that the calls really run side by side, so all the slots are
    // taken before the ninth is tried.
    ASSERT_TRUE(poll_until([&] { return ffmpeg.pids().size() >= 8; }));
    EXPECT_EQ(ask(call_line("9", "doctor")),
              parse_json(R"({"jsonrpc":"2.0","id":9,"error":{"code":-32000,"message":"Too many active requests"}})").value());
    // Requests other than calls are answered while the calls run.
    EXPECT_EQ(entry_names(ask(R"({"jsonrpc":"2.0","id":"list","method":"tools/list"})")["result"]["tools"]),
              golden_catalogue_tool_names());

    server_->send(cancel_line("3"));
    // Reading the answer to the cancelled call first makes sure that its slot is free before call
    // 10 is sent.
    EXPECT_EQ(parsed_line(server_->read_line())["id"], 3u);
    server_->send(call_line("10", "doctor"));
    // A refusal of call 10 would have been written before the ping's answer, so silence here means
    // that it was accepted and is running.
    expect_nothing_pending();

    // Eight calls are active again: 1, 2, 4 to 8 and 10. A cancelled call is answered, but calls
    // cut off by the end of input are dropped without a word and the server still ends with status
    // 0.
    const Finished finished = server_->finish();
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.out, "") << "aborted calls get no response";
    EXPECT_EQ(finished.err, "");
    EXPECT_TRUE(poll_until([&] { return ffmpeg.all_gone(); }));
}

}  // namespace
}  // namespace vantrel::testing
