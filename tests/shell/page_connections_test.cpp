/*
 * Exercises PageConnections directly, with no window. The tests start page loads, adopt channel
 * references and register listeners, then look them up again to see what a new load or a closed
 * window leaves. Both tests begin with a page load, and the shell-wide number cut out of an
 * adopted reference is the handle for later lookups.
 */
#include <gtest/gtest.h>

#include "shell/page_connections.h"

namespace vantrel::shell {
namespace {

TEST(PageConnections, ChannelReferencesBecomeShellWideAndEndWithTheirPage) {
    PageConnections connections;
    connections.begin_page_load();
    const Json adopted = connections.adopt_channels(
        Json{{"projectId", "__CHANNEL__:not a number"}, {"onEvent", "__CHANNEL__:1"}, {"nested", {{"c", "__CHANNEL__:2"}}}});
    EXPECT_EQ(adopted["projectId"], "__CHANNEL__:not a number");
    EXPECT_EQ(adopted["nested"], (Json{{"c", "__CHANNEL__:2"}})) << "only top-level members are channels";
    const std::string reference = adopted["onEvent"];
    // Twelve characters of prefix go, so "__CHANNEL__:7" would give 7. The page's own number, 1
    // here, is kept in the callback's id.
    const std::uint64_t channel = std::stoull(reference.substr(std::string("__CHANNEL__:").size()));
    const auto callback = connections.channel(channel);
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->id, 1u);
    EXPECT_TRUE(connections.current(*callback));

    // The next page numbers its channels from 1 again: the old one is not it.
    connections.begin_page_load();
    EXPECT_FALSE(connections.channel(channel));
    EXPECT_FALSE(connections.current(*callback));
    const Json again = connections.adopt_channels(Json{{"onEvent", "__CHANNEL__:1"}});
    EXPECT_NE(again["onEvent"], reference);
}

TEST(PageConnections, ListenersBelongToThePageAndAClosedWindowTakesNoMore) {
    PageConnections connections;
    connections.begin_page_load();
    connections.listen("project-changed", 3);
    connections.listen("project-changed", 5);
    connections.listen("job-progress", 4);
    // Removal matches event and id together: 3 goes and 5 stays. Removing an unknown pair changes
    // nothing.
    connections.unlisten("project-changed", 3);
    connections.unlisten("unknown", 9);
    const auto listeners = connections.listeners("project-changed");
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners[0].id, 5u);

    connections.begin_page_load();
    EXPECT_TRUE(connections.listeners("job-progress").empty());
    connections.listen("job-progress", 1);
    connections.close();
    EXPECT_TRUE(connections.listeners("job-progress").empty());
    connections.listen("job-progress", 2);
    EXPECT_TRUE(connections.listeners("job-progress").empty());
    // After close a reference still comes back in numeric form, but its number finds no channel.
    const Json adopted = connections.adopt_channels(Json{{"onEvent", "__CHANNEL__:1"}});
    EXPECT_FALSE(connections.channel(std::stoull(adopted["onEvent"].get<std::string>().substr(12))));
}

}  // namespace
}  // namespace vantrel::shell
