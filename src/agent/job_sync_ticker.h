#pragma once
// Brings the project's job records into its conversation while a turn runs,
// so that progress of jobs the agent's tools started reaches the front end:
// every 350 ms, the first time at once, one synchronisation on the blocking
// pool, waited for before the next.

#include <string>
#include <utility>

#include "base/cancel_signal.h"
#include "base/oneshot_channel.h"
#include "base/runtime.h"

namespace vantrel::agent {

class JobSyncTicker {
public:
    // Starts ticking at once.
    explicit JobSyncTicker(std::string project_id);
    JobSyncTicker(const JobSyncTicker&) = delete;
    JobSyncTicker& operator=(const JobSyncTicker&) = delete;
    // Dropped without stop(): the ticker is told to stop and not waited for.
    ~JobSyncTicker() = default;

    // Stops the ticker and waits until its last synchronisation has ended.
    Task<void> stop();

private:
    JobSyncTicker(std::string project_id, CancelSignal signal,
                  std::pair<OneShotSender<bool>, OneShotReceiver<bool>> ended);

    CancelSignal stop_signal_;
    OneShotReceiver<bool> ended_;
    TaskHandle<void> task_;
};

}  // namespace vantrel::agent
