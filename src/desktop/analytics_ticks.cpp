/*
 * Paces work by a steady clock, unaffected by changes of the system time.
 */
#include "desktop/analytics_ticks.h"

#include <boost/asio/as_tuple.hpp>

namespace vantrel::desktop {
namespace {

using Clock = std::chrono::steady_clock;

class PeriodicTicks final : public AnalyticsTicks {
public:
    explicit PeriodicTicks(Clock::duration period) : period_(period), next_(Clock::now()) {}

    bool due() override { return Clock::now() >= next_; }

    Task<void> wait_due() override {
        // as_tuple returns a timer error as a value instead of throwing it.
        asio::steady_timer timer(co_await asio::this_coro::executor, next_);
        (void)co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    }

    void take() override {
        // With a period of 10 s, a tick due at 0 and taken at 25 moves to 30. The period must be
        // positive, or the loop would not end.
        const Clock::time_point now = Clock::now();
        while (next_ <= now) next_ += period_;
    }

private:
    Clock::duration period_;
    Clock::time_point next_;
};

}  // namespace

std::shared_ptr<AnalyticsTicks> make_periodic_ticks(Clock::duration period) {
    return std::make_shared<PeriodicTicks>(period);
}

}  // namespace vantrel::desktop
