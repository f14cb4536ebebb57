/*
 * Passes each tick to the worker as a promise: fire() queues it and keeps the future, take() moves
 * it into current_, and handled() fulfils it, which wakes the waiting test.
 */
#include "tests/support/desktop/manual_analytics_ticks.h"

#include <chrono>

namespace vantrel::testing {

ManualAnalyticsTicks::ManualAnalyticsTicks() : channel_(make_unbounded_channel<std::promise<void>>()) {}

std::future<void> ManualAnalyticsTicks::fire() {
    std::promise<void> done;
    std::future<void> handled = done.get_future();
    channel_.first.send(std::move(done));
    return handled;
}

bool ManualAnalyticsTicks::fire_and_wait() {
    return fire().wait_for(std::chrono::minutes(1)) == std::future_status::ready;
}

bool ManualAnalyticsTicks::due() { return channel_.second.ready(); }

Task<void> ManualAnalyticsTicks::wait_due() { return channel_.second.wait_ready(); }

void ManualAnalyticsTicks::take() { current_ = channel_.second.try_receive(); }

void ManualAnalyticsTicks::handled() {
    if (current_) current_->set_value();
    // A promise can be fulfilled once only, so it is dropped before handled() may run again.
    current_.reset();
}

}  // namespace vantrel::testing
