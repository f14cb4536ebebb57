#pragma once
// Usage statistics hooks. The store and the media engine report a few events;
// the desktop shell supplies the worker that queues them. Until then, and in
// every process without a window, events are dropped. Recording never fails
// and never changes the outcome of the reporting operation.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel {

struct AnalyticsWorker {
    // Whether statistics are switched on.
    std::function<bool()> enabled;
    // Takes one message of the worker's channel, a complete event record or
    // a control message; must not block.
    std::function<void(Json event)> queue;
};

void set_analytics_worker(AnalyticsWorker worker);

// The process-wide preference epoch; events of an older epoch are dropped.
std::uint64_t analytics_epoch();
void raise_analytics_epoch();

// Raises the epoch and tells a registered worker to empty its queue
// ({"control": "clear"}), whether statistics are on or off.
void clear_analytics_queue();

void record_analytics_event(std::uint64_t epoch, std::string_view name, Json params);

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
