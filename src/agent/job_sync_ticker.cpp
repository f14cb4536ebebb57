/*
 * Runs a background loop that synchronises, then sleeps or is woken by the stop signal. Two
 * channels link it to its owner: the signal tells the loop to end, and the one-shot slot tells
 * stop() that it has.
 */
#include "agent/job_sync_ticker.h"

#include <chrono>
#include <utility>
#include <vector>

#include "agent/stream_job_sync.h"
#include "base/first_to_finish.h"

namespace vantrel::agent {

namespace {

constexpr std::chrono::milliseconds kJobSyncPeriod{350};

// `ended` goes with the frame, however the loop ends.
Task<void> tick_job_sync(std::string project_id, CancelReceiver stop, OneShotSender<bool> ended) {
    for (;;) {
        // A failed synchronisation is tried again at the next tick.
        co_await run_blocking([&project_id] { (void)sync_project_jobs_to_stream(project_id); });
        // Catches a stop sent during the synchronisation, without starting another wait.
        if (stop.woken()) break;
        std::vector<Task<void>> waits;
        waits.push_back(stop.wait());
        waits.push_back(sleep_for(kJobSyncPeriod));
        // Index 0 is the stop wait because it was pushed first; swapping the pushes would end the
        // loop after one period.
        if (co_await first_to_finish(std::move(waits)) == 0) break;
    }
    ended.send(true);
}

std::pair<OneShotSender<bool>, OneShotReceiver<bool>> ended_channel() { return make_oneshot_channel<bool>(); }

}  // namespace

JobSyncTicker::JobSyncTicker(std::string project_id)
    : JobSyncTicker(std::move(project_id), make_cancel_signal(runtime_context().get_executor()), ended_channel()) {}

// `task_` must stay the last member: its initialiser uses stop_signal_.receiver, and members are
// built in declaration order.
JobSyncTicker::JobSyncTicker(std::string project_id, CancelSignal signal,
                             std::pair<OneShotSender<bool>, OneShotReceiver<bool>> ended)
    : stop_signal_(std::move(signal)),
      ended_(std::move(ended.second)),
      task_(spawn_task(tick_job_sync(std::move(project_id), stop_signal_.receiver, std::move(ended.first)))) {}

Task<void> JobSyncTicker::stop() {
    stop_signal_.sender.send();
    co_await ended_.wait_ready();
}

}  // namespace vantrel::agent
