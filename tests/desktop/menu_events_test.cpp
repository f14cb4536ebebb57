/*
 * Feeds menu item ids to handle_menu_event and checks which of them emit an event, with a null
 * payload, on a recording handle.
 */
#include <gtest/gtest.h>

#include "desktop/menu_events.h"
#include "tests/support/desktop/recording_desktop_handle.h"

namespace vantrel::desktop {
namespace {

TEST(MenuEvents, OnlyTheApplicationsOwnItemsEmit) {
    const struct {
        const char* item;
        // A null name means that nothing may be emitted. Item about emits show-about, yet
        // show-about as an item emits nothing: ids and event names are separate.
        const char* event;
    } cases[] = {
        {"check-update", "check-update"}, {"about", "show-about"}, {"show-about", nullptr}, {"hide", nullptr},
        {"quit", nullptr},                {"undo", nullptr},       {"About", nullptr},      {"", nullptr},
    };
    for (const auto& c : cases) {
        testing::RecordingDesktopHandle handle;
        handle_menu_event(handle, c.item);
        const auto events = handle.events();
        if (!c.event) {
            EXPECT_TRUE(events.empty()) << c.item;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.item;
        EXPECT_EQ(events[0].name, c.event);
        EXPECT_TRUE(events[0].payload.is_null());
    }
}

}  // namespace
}  // namespace vantrel::desktop
