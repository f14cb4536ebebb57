#pragma once
// Usage analytics: the switch, the epoch and the channel to the worker that
// queues and uploads events. Only the desktop application sets the channel;
// in every other process (command line, MCP server) events are dropped.
// Recording never fails, never waits and touches no file or network: a few
// atomic reads, one small JSON object and one send.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/unbounded_channel.h"

namespace vantrel {

using AnalyticsSender = ChannelSender<Json>;
using AnalyticsReceiver = ChannelReceiver<Json>;

// The analytics switch, on when the process starts.
bool analytics_enabled();
// Stores the switch; the previous value.
bool set_analytics_enabled(bool enabled);

// The epoch, 0 when the process starts. Every event carries the epoch under
// which the work it reports began; raising it invalidates all earlier ones.
std::uint64_t analytics_epoch();
void raise_analytics_epoch();

// Sets the channel to the worker for the rest of the process; false, and
// nothing changed, when one is set already.
bool set_analytics_sender(AnalyticsSender sender);
// Forgets the channel so that a later test of the same process may set one.
void reset_analytics_sender_for_testing();

// Puts one message on the worker's channel; dropped without a channel or
// once the worker has ended.
void send_analytics_message(Json message);

// Raises the epoch and tells the worker to empty its queue
// ({"control": "clear"}), whether analytics is on or off.
void clear_analytics_queue();

// Sends one event unless `epoch` is not the current one, the switch is off
// or there is no channel.
void record_analytics_event(std::uint64_t epoch, std::string_view name, Json params);

// A reported duration: whole milliseconds, a negative one as 0, at most
// 72 hours.
std::uint64_t reported_duration_ms(std::int64_t millis);
std::uint64_t reported_duration_ms(std::chrono::nanoseconds elapsed);

// Tracks one use of a feature from start to outcome; dropping it unfinished
// reports the use as failed.
class FeatureUsage {
public:
    FeatureUsage(std::string feature, std::uint64_t epoch);
    FeatureUsage(FeatureUsage&& other) noexcept;
    FeatureUsage& operator=(FeatureUsage&&) = delete;
    ~FeatureUsage();

    void finish(const Error* error);
    // The user dismissed the feature's dialog: "cancelled" without a
    // duration, which would measure the user rather than the work.
    void finish_dismissed();

private:
    void report(std::string_view status, bool with_duration = true);

    std::string feature_;
    std::chrono::steady_clock::time_point started_;
    std::uint64_t epoch_;
    bool finished_ = false;
};

FeatureUsage track_feature_started(std::string feature);

template <typename T>
void track_feature_outcome(FeatureUsage& usage, const Result<T>& outcome) {
    usage.finish(outcome.ok() ? nullptr : &outcome.error());
}

}  // namespace vantrel
