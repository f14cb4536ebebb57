#pragma once
// Front-end operations called the way the command bridge calls them, from a
// test's thread, and the "update-status" events a handle recorded.

#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "tests/support/desktop/recording_desktop_handle.h"

namespace vantrel::testing {

// The operation with no arguments, run to its end.
Result<Json> native_call(std::string operation);
// Its answer; a failure fails the test and answers null.
Json native_call_answer(std::string operation);
// Its failure's text, or "answered " and the answer.
std::string native_call_refusal(std::string operation);

std::vector<Json> update_status_events(const RecordingDesktopHandle& handle);

}  // namespace vantrel::testing
