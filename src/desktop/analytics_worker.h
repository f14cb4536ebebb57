#pragma once
// The analytics worker: the only reader of the analytics channel. It keeps
// the anonymous client identity ("analytics-identity.json") and the queue of
// events not yet accepted ("analytics-queue.json") in the data directory,
// groups events into sessions and, at every tick (15 s), uploads the oldest
// batch and drops what the service accepted. It runs on a thread of its own
// with a single-threaded runtime for the life of the process and never
// reports a failure.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/analytics.h"
#include "base/runtime.h"
#include "desktop/analytics_ticks.h"

namespace vantrel::desktop {

// What the worker reads the time from and what paces it; tests replace them.
struct AnalyticsWorkerSetup {
    // UTC microseconds since 1970-01-01T00:00:00Z.
    std::function<std::int64_t()> wall_clock_micros;
    // Awake time, which stands still while the computer sleeps.
    std::function<std::chrono::steady_clock::time_point()> monotonic_clock;
    // Null: every 15 s, the first tick at once.
    std::shared_ptr<AnalyticsTicks> ticks;
    // Called on the worker's thread after each message has been handled, and
    // as the worker ends.
    std::function<void()> message_handled;
    std::function<void()> ended;
};

// The worker's body on the current executor; returns when the identity
// cannot be written or the channel is closed.
Task<void> run_analytics_worker(AnalyticsReceiver receiver, AnalyticsWorkerSetup setup);

// Starts the worker on a new detached thread with a runtime of its own.
void spawn_analytics_worker_thread(AnalyticsReceiver receiver, AnalyticsWorkerSetup setup);

// The setup the desktop's worker starts with (tests); without one, the
// system clocks and the 15 s tick.
void set_analytics_worker_setup_for_testing(AnalyticsWorkerSetup setup);
AnalyticsWorkerSetup analytics_worker_setup();

}  // namespace vantrel::desktop
