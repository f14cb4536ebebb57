#pragma once
// Calling front-end operations in-process, as the command bridge does, and
// the "update-status" events a handle recorded.

#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "tests/support/desktop/recording_desktop_handle.h"

namespace vantrel::testing {

// The operation's answer; blocks until it completes.
Result<Json> native_call(std::string operation, Json args = Json::object());
// The answer, failing the test when the operation fails.
Json native_call_value(std::string operation, Json args = Json::object());
// The failure's message, or "answered " and the compact answer.
std::string native_call_failure(std::string operation, Json args = Json::object());

std::vector<Json> update_status_events(const RecordingDesktopHandle& handle);

}  // namespace vantrel::testing
