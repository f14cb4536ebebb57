/*
 * Swaps the process's analytics sender for one end of a fresh channel and keeps the other end for
 * the test. Messages wait in that channel until messages() moves them into received_; events(),
 * params_of() and clear() all go through it. The sender is global, so two of these objects alive
 * at once would disturb each other.
 */
#include "tests/support/recorded_analytics.h"

#include <utility>

namespace vantrel::testing {
namespace {

AnalyticsReceiver installed_channel() {
    auto [sender, receiver] = make_unbounded_channel<Json>();
    reset_analytics_sender_for_testing();
    set_analytics_sender(std::move(sender));
    return std::move(receiver);
}

}  // namespace

RecordedAnalytics::RecordedAnalytics() : receiver_(installed_channel()) {}

RecordedAnalytics::~RecordedAnalytics() { reset_analytics_sender_for_testing(); }

// The reference is to the member itself, so a later messages() or clear() changes what the caller
// sees.
const std::vector<Json>& RecordedAnalytics::messages() {
    while (std::optional<Json> message = receiver_.try_receive()) received_.push_back(std::move(*message));
    return received_;
}

std::vector<Json> RecordedAnalytics::events() {
    std::vector<Json> events;
    for (const Json& message : messages())
        if (!message.contains("control")) events.push_back(message);
    return events;
}

std::vector<Json> RecordedAnalytics::params_of(const std::string& name) {
    std::vector<Json> found;
    for (const Json& event : events())
        if (event["name"] == name) found.push_back(event["params"]);
    return found;
}

void RecordedAnalytics::clear() {
    // Drains the channel first; messages still queued would otherwise turn up after the clear.
    messages();
    received_.clear();
}

}  // namespace vantrel::testing
