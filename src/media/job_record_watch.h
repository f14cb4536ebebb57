#pragma once
// Waiting for a job's record to change without polling it: the kernel tells
// of every record written into the jobs folder, by this process or another.

#include <chrono>
#include <memory>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

class JobRecordWatch {
public:
    // Watches the jobs folder from now on, so that a record written after
    // this and before the next wait is not missed.
    static Result<JobRecordWatch> open();

    // Returns once some job record was written since the last return, or
    // after `limit` (a creator that died writes nothing), whichever comes
    // first. Without a watch it only waits `limit`.
    Task<void> changed_or_after(std::chrono::steady_clock::duration limit);

    // A watch that only waits, for when the kernel refuses one.
    static JobRecordWatch none();

private:
    struct State;
    explicit JobRecordWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace vantrel::media
