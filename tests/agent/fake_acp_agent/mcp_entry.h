#pragma once
// The MCP server entry the client gave in session/new or session/load,
// started the way agents start it (command, args, env as name/value pairs)
// and called over its standard input and output.

#include <memory>
#include <optional>

#include <boost/asio/io_context.hpp>

#include "base/json.h"
#include "base/line_splitter.h"
#include "base/process.h"
#include "base/result.h"

namespace vantrel::fake_acp {

class McpEntry {
public:
    // Starts `entry` and completes the MCP handshake.
    static Result<std::unique_ptr<McpEntry>> start(const Json& entry);
    // The "result" of tools/call, or the error the server answered.
    Result<Json> call_tool(const Json& name, const Json& arguments);

private:
    McpEntry(std::unique_ptr<boost::asio::io_context> context, ChildProcess child);
    Result<Json> request(const char* method, Json params);
    Result<std::string> read_line();

    std::unique_ptr<boost::asio::io_context> context_;
    ChildProcess child_;
    LineSplitter splitter_{64u << 20, "MCP line too long"};
    std::string buffered_;
    std::uint64_t next_id_ = 0;
};

}  // namespace vantrel::fake_acp
