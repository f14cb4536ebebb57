// What recording an analytics event costs its caller: record_analytics_event
// (epoch and switch checks, a fresh UUID, the clock, one small JSON object,
// one send) against a bare send of a copy of the same event on the same
// channel, as time per event and their ratio. Then the desktop's real worker
// takes events while the caller's thread is watched: its read and write
// system calls (procfs's per-thread counters) stay at none while the worker
// rewrites the queue file on its own thread.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/analytics.h"
#include "base/files.h"
#include "desktop/analytics_switch.h"
#include "desktop/analytics_worker.h"
#include "tests/support/desktop/manual_analytics_ticks.h"
#include "tests/support/poll_until.h"
#include "tests/support/temp_home.h"

namespace {

using namespace vantrel;

constexpr int kEvents = 200'000;
constexpr int kWorkerEvents = 300;

template <typename Work>
double nanos_per_event(int count, const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) work();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / count;
}

// Read and write system calls of the calling thread so far.
long long thread_io_calls() {
    std::ifstream io("/proc/thread-self/io");
    long long calls = 0;
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "syscr:" || key == "syscw:") calls += value;
    return calls;
}

}  // namespace

int main() {
    testing::TempHome home;
    std::filesystem::create_directories(home.data_dir());
    const Json params{{"feature", "import"}, {"status", "started"}};
    {
        auto [sender, receiver] = make_unbounded_channel<Json>();
        const AnalyticsSender bare = sender;
        set_analytics_sender(std::move(sender));
        const auto drain = [&receiver] {
            while (receiver.try_receive()) {
            }
        };
        const double recorded =
            nanos_per_event(kEvents, [&] { record_analytics_event(analytics_epoch(), "feature_used", params); });
        drain();
        const Json event{{"epoch", analytics_epoch()},
                         {"event_id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                         {"name", "feature_used"},
                         {"timestamp_micros", 1'700'000'000'000'000},
                         {"params", params}};
        const double sent = nanos_per_event(kEvents, [&] { bare.send(Json(event)); });
        drain();
        std::printf("record_analytics_event: %.0f ns per event\n", recorded);
        std::printf("bare channel send of the same event: %.0f ns per event\n", sent);
        std::printf("ratio: %.2f\n", recorded / sent);
        reset_analytics_sender_for_testing();
    }

    // The real worker, whose ticks never come: every event is one rewrite of
    // the queue file, on the worker's thread.
    desktop::set_analytics_worker_setup_for_testing({.ticks = std::make_shared<testing::ManualAnalyticsTicks>()});
    desktop::start_analytics_worker();
    const long long overhead = [] {
        const long long before = thread_io_calls();
        return thread_io_calls() - before;
    }();
    const long long before = thread_io_calls();
    for (int i = 0; i < kWorkerEvents; ++i) record_analytics_event(analytics_epoch(), "feature_used", params);
    const long long calls = thread_io_calls() - before - overhead;
    const auto queue_file = home.data_dir() / "analytics-queue.json";
    const bool written = testing::poll_until([&] {
        const Result<Json> queue = read_json_file(queue_file);
        return queue.ok() && queue->size() == 200;
    });
    std::printf("read/write system calls on the recording thread for %d events: %lld\n", kWorkerEvents, calls);
    std::printf("queue file written by the worker (newest 200 kept): %s\n", written ? "yes" : "no");
    reset_analytics_sender_for_testing();
    return calls == 0 && written ? 0 : 1;
}
