#pragma once
// Ticks of the analytics worker that come only when the test fires them.
//
//   auto ticks = std::make_shared<testing::ManualAnalyticsTicks>();
//   setup.ticks = ticks;
//   ... start the worker ...
//   ticks->fire_and_wait();   // one tick, handled completely (upload included)

#include <future>
#include <optional>

#include "base/unbounded_channel.h"
#include "desktop/analytics_ticks.h"

namespace vantrel::testing {

class ManualAnalyticsTicks final : public desktop::AnalyticsTicks {
public:
    ManualAnalyticsTicks();

    // Makes one tick due; the future is ready once the worker has handled it.
    std::future<void> fire();
    // Fires and waits up to a minute; false when the worker never handled it.
    bool fire_and_wait();

    bool due() override;
    Task<void> wait_due() override;
    void take() override;
    void handled() override;

private:
    std::pair<ChannelSender<std::promise<void>>, ChannelReceiver<std::promise<void>>> channel_;
    std::optional<std::promise<void>> current_;
};

}  // namespace vantrel::testing
