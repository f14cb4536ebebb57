#include <gtest/gtest.h>

#include "desktop/window_events.h"

namespace vantrel::desktop {
namespace {

// The destroyed window ends the process: the harness tests show that path.
TEST(WindowEvents, EventsOtherThanADestroyedWindowAreIgnored) {
    int cancelled = 0;
    set_agent_turn_cancel_for_testing([&] { ++cancelled; });
    handle_window_event({"main", WindowEvent::Kind::other});
    EXPECT_EQ(cancelled, 0);
    run_shutdown_steps();
    EXPECT_EQ(cancelled, 1);
    set_agent_turn_cancel_for_testing({});
}

}  // namespace
}  // namespace vantrel::desktop
