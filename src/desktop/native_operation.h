#pragma once
// One front-end operation of `native_call`: its exact name and its body. The
// bodies live in one file per group of operations and read their arguments
// with the rules below, in the order their operation lists them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::desktop {

// A call with its common arguments, read before the name is matched.
struct NativeCall {
    std::string operation;
    // The operation's arguments; a value that is not an object reads as an
    // object without members.
    Json args;
    std::string id;     // "" when absent or not a text
    Json revision;      // as received; null when absent
    std::string asset_id;
    std::string ui_locale;  // "en" when absent or not a text
};

NativeCall read_common_arguments(std::string operation, Json args);

using NativeOperationBody = Task<Result<Json>> (*)(const NativeCall& call);

struct NativeOperation {
    std::string_view name;
    NativeOperationBody body;
};

// Dialog titles, agent replies and the login page speak Chinese only for the
// exact locale "zh".
bool interface_is_chinese(const NativeCall& call);

// The member `key` of the arguments as a text, else `fallback`.
std::string text_or(const NativeCall& call, std::string_view key, std::string fallback);

// The member `key` of the arguments as received; null when absent.
Json member_as_received(const NativeCall& call, std::string_view key);

// The member `key` of the arguments as a text, else "缺少字段 " + key.
Result<std::string> required_text(const NativeCall& call, std::string_view key);

// The common revision as a JSON integer of at least 0, else "版本无效": a
// fraction or exponent, a text, null or absence all fail.
Result<std::uint64_t> validated_revision(const NativeCall& call);

// For the operations whose tool applies its own rule: the revision unchanged.
const Json& forwarded_revision(const NativeCall& call);

}  // namespace vantrel::desktop
