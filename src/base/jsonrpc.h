#pragma once
// JSON-RPC 2.0 envelopes, shared by the JSON-lines peers (the MCP server,
// the ACP client), with their members in the order they are written.

#include <cstdint>
#include <string_view>

#include "base/json.h"

namespace vantrel {

// {"jsonrpc":"2.0","id":id,"method":method,"params":params}
Json make_jsonrpc_request(const Json& id, std::string_view method, Json params);
// {"jsonrpc":"2.0","method":method,"params":params}
Json make_jsonrpc_notification(std::string_view method, Json params);
// {"jsonrpc":"2.0","id":id,"result":result}
Json make_jsonrpc_result(const Json& id, Json result);
// {"jsonrpc":"2.0","id":id,"error":{"code","message"}}; no "data" member.
Json make_jsonrpc_error(const Json& id, std::int64_t code, std::string_view message);
// {"jsonrpc":"2.0","id":id,"error":error}, for an error object with "data".
Json make_jsonrpc_error_answer(const Json& id, Json error);

}  // namespace vantrel
