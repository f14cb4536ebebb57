#include "tests/support/desktop/native_calls.h"

#include <gtest/gtest.h>

#include "base/runtime.h"
#include "desktop/native_call_dispatcher.h"

namespace vantrel::testing {

Result<Json> native_call(std::string operation) {
    return block_on(desktop::dispatch_native_call_operation(std::move(operation), Json::object()));
}

Json native_call_answer(std::string operation) {
    Result<Json> result = native_call(operation);
    EXPECT_TRUE(result.ok()) << operation << ": " << result.error().message();
    return result.ok() ? *result : Json();
}

std::string native_call_refusal(std::string operation) {
    Result<Json> result = native_call(std::move(operation));
    return result.ok() ? "answered " + to_compact_json(*result) : result.error().message();
}

std::vector<Json> update_status_events(const RecordingDesktopHandle& handle) {
    std::vector<Json> payloads;
    for (const auto& event : handle.events())
        if (event.name == "update-status") payloads.push_back(event.payload);
    return payloads;
}

}  // namespace vantrel::testing
