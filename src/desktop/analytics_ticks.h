#pragma once
// What paces the analytics worker's uploads. The worker asks whether a tick
// is due, waits for one alongside its channel, takes it and reports when it
// has been handled completely. Tests supply ticks of their own.

#include <chrono>
#include <memory>

#include "base/runtime.h"

namespace vantrel::desktop {

class AnalyticsTicks {
public:
    virtual ~AnalyticsTicks() = default;
    virtual bool due() = 0;
    // Returns once a tick is due; a wait abandoned for a message loses nothing.
    virtual Task<void> wait_due() = 0;
    // Consumes the due tick.
    virtual void take() = 0;
    virtual void handled() {}
};

// A tick every `period`, the first at once; ticks missed while the worker
// was busy are skipped, not made up.
std::shared_ptr<AnalyticsTicks> make_periodic_ticks(std::chrono::steady_clock::duration period);

}  // namespace vantrel::desktop
