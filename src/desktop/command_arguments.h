#pragma once
// The shell's extraction of a command's arguments: one JSON object whose
// members are read by key, with one message for a missing key and one for a
// value of the wrong type, both naming the command and the key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::desktop {

// The member as received, also null; absent is an error.
Result<Json> command_value(const Json& args, std::string_view command, std::string_view key);
Result<std::string> command_string(const Json& args, std::string_view command, std::string_view key);
// Absent and null read as nothing.
Result<std::optional<std::uint64_t>> command_optional_u64(const Json& args, std::string_view command,
                                                          std::string_view key);
// The number of a channel reference "__CHANNEL__:<number>" that the page
// passes for a channel it listens on.
Result<std::uint64_t> command_channel(const Json& args, std::string_view command, std::string_view key);

}  // namespace vantrel::desktop
