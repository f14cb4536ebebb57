#pragma once
// The `native_call` command around the operation dispatcher: its arguments,
// and the feature analytics of the few operations tracked here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::desktop {

using NativeDispatch = std::function<Task<Result<Json>>(std::string operation, Json args)>;

// The feature that `operation` is tracked as, if any.
std::optional<std::string_view> tracked_feature(std::string_view operation);

// Reads `operation` (a string) and `args` (any value) from the command's
// arguments, then runs the dispatch; a missing or mistyped one fails before
// anything runs. A tracked operation records "started", then "cancelled"
// without a duration when it answers null, else its outcome with one.
Task<Result<Json>> run_native_call(Json command_args, NativeDispatch dispatch);

}  // namespace vantrel::desktop
