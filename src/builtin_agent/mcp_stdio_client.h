#pragma once
// The built-in agent's side of its tool server: one child process spoken to
// in MCP over its standard input and output, one compact JSON-RPC message
// per line, standard error inherited. One reader task reads the child's
// output and hands each answer to the request waiting for its id, so tool
// calls may run side by side.
//
// Every operation runs, and the client is dropped, on the executor `connect`
// ran on (the turn's strand): the pipes and the reader live there.
// Abandoning any of them (its task cancelled or dropped) loses nothing of
// the others; dropping the client closes the connection and kills and reaps
// the child at once, so no tool server outlives its turn.
//
// Failures: the handshake not answered within `handshake_limit`, counted
// from the child's start: "MCP 连接超时"; all pages of the tool list not
// answered within `discovery_limit`: "MCP 工具发现超时"; a child that cannot
// start: the system's error text; an error answer: its "message"; a child
// whose output ended or broke: "MCP 服务已断开".

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::builtin_agent {

inline constexpr const char* kMcpProtocolVersion = "2025-11-25";
inline constexpr const char* kMcpHandshakeTimeoutMessage = "MCP 连接超时";
inline constexpr const char* kMcpDiscoveryTimeoutMessage = "MCP 工具发现超时";
inline constexpr const char* kMcpDisconnectedMessage = "MCP 服务已断开";

struct McpClientOptions {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    // Applied over this process's environment, removals after settings.
    std::vector<std::pair<std::string, std::string>> set_environment;
    std::vector<std::string> remove_environment;
    std::chrono::milliseconds handshake_limit{30000};
    std::chrono::milliseconds discovery_limit{30000};
};

struct McpTool {
    std::string name;
    std::string description;  // "" when the server gave none
    Json input_schema;        // the tool's "inputSchema", an object
};

class McpStdioClient {
public:
    // Starts the child, sends "initialize" (protocol version, no
    // capabilities, client "vantrel" with this build's version), waits for
    // its answer and sends "notifications/initialized".
    static Task<Result<std::unique_ptr<McpStdioClient>>> connect(McpClientOptions options);

    McpStdioClient(const McpStdioClient&) = delete;
    McpStdioClient& operator=(const McpStdioClient&) = delete;
    ~McpStdioClient();

    // "tools/list" repeated with each answer's "nextCursor" until none
    // comes; the limit bounds all pages together, counted from this call.
    Task<Result<std::vector<McpTool>>> list_tools();
    // "tools/call" without a time limit: the answer's "result", the MCP
    // CallToolResult object ({"content": [...], "isError"?, ...}).
    Task<Result<Json>> call_tool(std::string name, Json arguments);
    // Requests still waiting fail with "MCP 服务已断开"; the lines already
    // queued are written, the child's input is closed and the reader ended;
    // the child gets a short grace to end by itself, then SIGTERM, then
    // SIGKILL, and is reaped.
    Task<void> shut_down();

    struct State;

private:
    explicit McpStdioClient(std::shared_ptr<State> state, McpClientOptions options);
    Task<Result<Json>> request(std::string method, Json params);

    std::shared_ptr<State> state_;
    McpClientOptions options_;
};

}  // namespace vantrel::builtin_agent
