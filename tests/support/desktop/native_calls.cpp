/*
 * Runs front-end operations to completion on the calling thread and gives tests the answer in the
 * form they need: the raw result, the value or the failure text. The other two helpers go through
 * native_call(), which also records successful answers for the page corpus.
 */
#include "tests/support/desktop/native_calls.h"

#include <gtest/gtest.h>

#include "base/runtime.h"
#include "desktop/native_call_dispatcher.h"
#include "tests/support/page_corpus.h"

namespace vantrel::testing {

Result<Json> native_call(std::string operation, Json args) {
    // Copied first because the dispatcher takes both arguments by move and the recording below
    // still needs them.
    const std::string name = operation;
    const Json sent = args;
    Result<Json> answer = block_on(desktop::dispatch_native_call_operation(std::move(operation), std::move(args)));
    if (answer.ok()) record_page_answer(name, sent, *answer);
    return answer;
}

Json native_call_value(std::string operation, Json args) {
    const std::string name = operation;
    Result<Json> answer = native_call(std::move(operation), std::move(args));
    if (!answer.ok()) {
        ADD_FAILURE() << name << " failed: " << answer.error().message();
        return nullptr;
    }
    return std::move(answer).value();
}

std::string native_call_failure(std::string operation, Json args) {
    const Result<Json> answer = native_call(std::move(operation), std::move(args));
    // An unexpected success becomes text too, so a comparison with the expected message fails and
    // shows the answer.
    return answer.ok() ? "answered " + to_compact_json(*answer) : answer.error().message();
}

std::vector<Json> update_status_events(const RecordingDesktopHandle& handle) {
    std::vector<Json> payloads;
    for (const auto& event : handle.events())
        if (event.name == "update-status") payloads.push_back(event.payload);
    return payloads;
}

}  // namespace vantrel::testing
