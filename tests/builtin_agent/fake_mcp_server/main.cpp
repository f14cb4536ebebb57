// A tool server for the built-in agent's MCP client: one JSON-RPC message
// per line on standard input and output, behaving as its first argument
// says, and ending at the end of its input.
//
//   serve       answers everything (the default)
//   deaf        reads its input and never answers
//   no-listing  answers the handshake, never "tools/list"
//   two-pages   lists its tools in two pages, the second one after the
//               cursor "page-2"
//   stubborn    as serve, but stays after its input ended and ignores SIGTERM
//
// Every line it reads is appended to the file FAKE_MCP_LOG (when set), and
// its pid is written to FAKE_MCP_PID_FILE (when set) before anything else.
//
// Tools: "echo" answers its arguments' compact JSON as text; "frame" a text
// and a PNG image block; "fail" an "isError" result; "environment" the
// values of the variables in "names" (null for unset); "hold" answers only
// after a later "release" was answered; "crash" ends the process unanswered;
// "pieces" two text blocks and a resource link.

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "base/json.h"
#include "base/jsonrpc.h"

namespace {

using vantrel::Json;

std::string g_mode = "serve";

void send(const Json& message) {
    std::cout << vantrel::to_compact_json(message) << '\n' << std::flush;
}

void log_line(const std::string& line) {
    if (const char* path = std::getenv("FAKE_MCP_LOG")) {
        std::ofstream log(path, std::ios::app);
        log << line << '\n';
    }
}

Json tool(const std::string& name) {
    return Json{{"name", name},
                {"description", "The " + name + " tool."},
                {"inputSchema", {{"type", "object"}, {"properties", Json::object()}}}};
}

Json text_result(const std::string& text) {
    return Json{{"content", Json::array({Json{{"type", "text"}, {"text", text}}})}};
}

Json tools_page(const Json& params) {
    if (g_mode != "two-pages")
        return Json{{"tools", Json::array({tool("get_project"), tool("search_assets"), tool("echo")})}};
    const Json* cursor = vantrel::json_member(params, "cursor");
    if (!cursor) return Json{{"tools", Json::array({tool("get_project")})}, {"nextCursor", "page-2"}};
    if (*cursor == "page-2") return Json{{"tools", Json::array({tool("search_assets"), tool("echo")})}};
    return Json{{"tools", Json::array()}};
}

Json environment_result(const Json& arguments) {
    Json values = Json::object();
    for (const Json& name : arguments.value("names", Json::array())) {
        const char* value = std::getenv(name.get<std::string>().c_str());
        values[name.get<std::string>()] = value ? Json(value) : Json(nullptr);
    }
    return text_result(vantrel::to_compact_json(values));
}

// One 1x1 PNG.
constexpr const char* kPixel =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

std::optional<Json> held_call;  // the id of a "hold" waiting for "release"

void answer_call(const Json& id, const Json& params) {
    const std::string name = params.value("name", "");
    const Json arguments = params.value("arguments", Json::object());
    if (name == "crash") std::_Exit(3);
    if (name == "hold") {
        held_call = id;
        return;
    }
    if (name == "echo") {
        send(vantrel::make_jsonrpc_result(id, text_result(vantrel::to_compact_json(arguments))));
    } else if (name == "frame") {
        Json result{{"content", Json::array({Json{{"type", "text"}, {"text", "frame at 0s"}},
                                            Json{{"type", "image"}, {"data", kPixel}, {"mimeType", "image/png"}}})}};
        send(vantrel::make_jsonrpc_result(id, result));
    } else if (name == "fail") {
        Json result = text_result("clip c9 does not exist");
        result["isError"] = true;
        send(vantrel::make_jsonrpc_result(id, result));
    } else if (name == "pieces") {
        Json result{{"content", Json::array({Json{{"type", "text"}, {"text", "first"}},
                                            Json{{"type", "resource_link"}, {"uri", "file:///a.txt"}, {"name", "a"}},
                                            Json{{"type", "text"}, {"text", "second"}}})}};
        send(vantrel::make_jsonrpc_result(id, result));
    } else if (name == "environment") {
        send(vantrel::make_jsonrpc_result(id, environment_result(arguments)));
    } else if (name == "release") {
        send(vantrel::make_jsonrpc_result(id, text_result("released")));
        if (held_call) send(vantrel::make_jsonrpc_result(*held_call, text_result("held")));
        held_call.reset();
    } else {
        send(vantrel::make_jsonrpc_error(id, -32602, "Unknown tool: " + name));
    }
}

void answer(const Json& message) {
    const Json* id = vantrel::json_member(message, "id");
    const std::string method = message.value("method", "");
    if (!id || g_mode == "deaf") return;
    const Json params = message.value("params", Json::object());
    if (method == "initialize") {
        send(vantrel::make_jsonrpc_result(
            *id, Json{{"protocolVersion", params.value("protocolVersion", "")},
                      {"capabilities", {{"tools", Json::object()}}},
                      {"serverInfo", {{"name", "fake-mcp"}, {"version", "1"}}}}));
    } else if (method == "tools/list") {
        if (g_mode != "no-listing") send(vantrel::make_jsonrpc_result(*id, tools_page(params)));
    } else if (method == "tools/call") {
        answer_call(*id, params);
    } else {
        send(vantrel::make_jsonrpc_error(*id, -32601, "Method not found"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_mode = argv[1];
    if (const char* path = std::getenv("FAKE_MCP_PID_FILE")) std::ofstream(path) << ::getpid() << '\n';
    if (g_mode == "stubborn") std::signal(SIGTERM, SIG_IGN);
    std::string line;
    while (std::getline(std::cin, line)) {
        log_line(line);
        auto parsed = vantrel::parse_json(line);
        if (parsed.ok()) answer(*parsed);
    }
    if (g_mode == "stubborn")
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    return 0;
}
