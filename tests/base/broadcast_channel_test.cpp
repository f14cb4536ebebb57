/*
 * One sender feeds receivers that each read at their own pace from the point where they
 * subscribed. The tests drain receivers with try_receive, let one fall behind the capacity of 128,
 * and finally suspend a coroutine in receive() while the sender sends and goes away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "base/broadcast_channel.h"
#include "base/runtime.h"

namespace vantrel {
namespace {

// Lagged, empty and closed become nullopt, so comparing the result with a number fails for them
// too.
std::optional<int> message_of(const BroadcastReceive<int>& received) {
    if (const int* value = std::get_if<int>(&received)) return *value;
    return std::nullopt;
}

TEST(BroadcastChannel, EveryReceiverGetsWhatWasSentAfterItSubscribed) {
    BroadcastSender<int> sender(128);
    sender.send(0);  // nobody listens: not an error, and nobody sees it later
    auto first = sender.subscribe();
    sender.send(1);
    auto second = sender.subscribe();
    sender.send(2);
    EXPECT_EQ(message_of(first.try_receive()), 1);
    EXPECT_EQ(message_of(first.try_receive()), 2);
    EXPECT_TRUE(std::holds_alternative<BroadcastEmpty>(first.try_receive()));
    EXPECT_EQ(message_of(second.try_receive()), 2);
    EXPECT_TRUE(std::holds_alternative<BroadcastEmpty>(second.try_receive()));
}

TEST(BroadcastChannel, AReceiverThatFellBehindLearnsHowManyItMissedAndResumesAtTheOldestHeld) {
    BroadcastSender<int> sender(128);
    auto slow = sender.subscribe();
    auto keeping_up = sender.subscribe();
    // With 128 messages held, 257 sends leave 130 to 257 for the slow receiver, and 257 - 128 =
    // 129 are lost to it.
    for (int i = 1; i <= 257; ++i) {
        sender.send(i);  // never waits for the slow receiver
        ASSERT_EQ(message_of(keeping_up.try_receive()), i);
    }
    const auto lagged = slow.try_receive();
    ASSERT_TRUE(std::holds_alternative<BroadcastLagged>(lagged));
    EXPECT_EQ(std::get<BroadcastLagged>(lagged).missed, 129u);
    for (int i = 130; i <= 257; ++i) ASSERT_EQ(message_of(slow.try_receive()), i);
    EXPECT_TRUE(std::holds_alternative<BroadcastEmpty>(slow.try_receive()));
}

TEST(BroadcastChannel, AWaitingReceiveEndsWithTheNextMessageAndClosedAfterTheSenderIsGone) {
    // Held in an optional so that reset() can destroy the sender while the receiver lives on.
    std::optional<BroadcastSender<int>> sender(std::in_place, 128);
    auto wait_once = [](BroadcastReceiver<int> receiver) -> Task<std::pair<BroadcastReceive<int>, BroadcastReceive<int>>> {
        auto first = co_await receiver.receive();
        auto second = co_await receiver.receive();
        co_return std::pair(std::move(first), std::move(second));
    };
    auto waiting = spawn_task(wait_once(sender->subscribe()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sender->send(7);
    // The sender goes right after its message; 7 must still arrive before the closed result.
    sender.reset();
    const auto [first, second] = waiting.wait();
    EXPECT_EQ(message_of(first), 7);
    EXPECT_TRUE(std::holds_alternative<BroadcastClosed>(second));
}

}  // namespace
}  // namespace vantrel
