#pragma once
// JSON-RPC 2.0 envelopes and the MCP handshake values of the stdio server.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/jsonrpc.h"

namespace vantrel::cli {

inline constexpr std::string_view kMcpServerVersion = VANTREL_VERSION;

// {"jsonrpc":"2.0","method":"notifications/progress","params":{...}}
Json make_progress_notification(const Json& token, unsigned progress, std::string_view message);

// A string, or a number written without fraction or exponent that fits a
// signed or unsigned 64-bit integer. Request ids and progress tokens.
bool is_request_id(const Json& id);
// The compact JSON text of an id: "7" (a string) and 7 are different keys.
std::string request_key(const Json& id);

// The client's version when it is one the server speaks, else the newest.
std::string negotiate_protocol_version(std::string_view requested);
Json make_initialize_result(std::string_view protocol_version);

}  // namespace vantrel::cli
