/*
 * Runs an MCP server as a child process and talks to it in blocking JSON-RPC, one message per line
 * over the child's pipes. The handshake and later tool calls go through the same request function,
 * which writes a line and then reads until the reply with its own id arrives. Calls must not
 * overlap, because a reply with another id is dropped rather than kept for a different caller.
 * Received bytes are kept between calls, since one read can bring several lines or part of one.
 */
#include "tests/agent/fake_acp_agent/mcp_entry.h"

#include <cerrno>
#include <unistd.h>

#include "base/json_fields.h"
#include "tests/agent/fake_acp_agent/agent_io.h"

namespace vantrel::fake_acp {

Result<std::unique_ptr<McpEntry>> McpEntry::start(const Json& entry) {
    const std::string* command = json_string_member(entry, "command");
    if (!command) return Error("MCP entry without a command");
    ProcessSpec spec;
    spec.program = *command;
    // Arguments that are not strings are skipped, as are variables without a string name and
    // value; neither fails the start.
    if (const Json* args = json_member(entry, "args"); args && args->is_array())
        for (const Json& arg : *args)
            if (arg.is_string()) spec.args.push_back(arg.get<std::string>());
    if (const Json* env = json_member(entry, "env"); env && env->is_array())
        for (const Json& variable : *env) {
            const std::string* name = json_string_member(variable, "name");
            const std::string* value = json_string_member(variable, "value");
            if (name && value) spec.environment.emplace_back(*name, *value);
        }
    spec.stdin_mode = StreamMode::pipe;
    spec.stderr_mode = StreamMode::null;
    // The context lives on the heap so that its address, and with it the executor handed to the
    // child, stays valid when the pointer moves into the object.
    auto context = std::make_unique<boost::asio::io_context>();
    ChildProcess child = TRY(ChildProcess::spawn(context->get_executor(), spec));
    std::unique_ptr<McpEntry> started(new McpEntry(std::move(context), std::move(child)));
    Json initialize = {{"protocolVersion", "2025-06-18"},
                       {"capabilities", Json::object()},
                       {"clientInfo", {{"name", "fake-acp-agent"}, {"version", "1"}}}};
    TRY(started->request("initialize", std::move(initialize)));
    // This must follow the reply to initialize. It has no id, so no answer is awaited.
    write_all(started->child_.stdin_pipe().native_handle(),
              to_compact_json(Json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}) + "\n");
    return started;
}

// context_ is declared before child_ and so is destroyed after the child that holds its executor.
McpEntry::McpEntry(std::unique_ptr<boost::asio::io_context> context, ChildProcess child)
    : context_(std::move(context)), child_(std::move(child)) {}

Result<Json> McpEntry::call_tool(const Json& name, const Json& arguments) {
    return request("tools/call", Json{{"name", name}, {"arguments", arguments}});
}

Result<Json> McpEntry::request(const char* method, Json params) {
    const std::uint64_t id = ++next_id_;
    const Json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
    write_all(child_.stdin_pipe().native_handle(), to_compact_json(message) + "\n");
    for (;;) {
        const std::string line = TRY(read_line());
        auto parsed = parse_json(line);
        if (!parsed.ok()) continue;
        const Json* answered = json_member(*parsed, "id");
        // A message with a method is the server's own request or notification, whose id may equal
        // ours by chance. The type is tested before get, so a string id such as "1" counts as no
        // match.
        if (!answered || json_member(*parsed, "method") || !answered->is_number_unsigned() ||
            answered->get<std::uint64_t>() != id)
            continue;  // progress notifications and the like
        if (const Json* error = json_member(*parsed, "error")) return Error(to_compact_json(*error));
        return member_or_null(*parsed, "result");
    }
}

Result<std::string> McpEntry::read_line() {
    const int fd = child_.stdout_pipe().native_handle();
    for (;;) {
        std::string_view rest(buffered_);
        auto line = TRY(splitter_.take_line(rest));
        // rest now holds what was not consumed: with 10 bytes buffered and 4 left in rest, the
        // first 6 are erased.
        buffered_.erase(0, buffered_.size() - rest.size());
        if (line) return std::move(*line);
        if (!buffered_.empty()) continue;
        char chunk[65536];
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return Error::from_errno(errno);
        if (count == 0) return Error("MCP server ended");
        // Assigning loses nothing, because a read happens only once the buffer is empty; the start
        // of an unfinished line is held by splitter_.
        buffered_.assign(chunk, static_cast<std::size_t>(count));
    }
}

}  // namespace vantrel::fake_acp
