/*
 * Tasks wait on receivers of one cancel signal, which can wake them in two ways: the sender sends,
 * or the sender is destroyed. After either, the waits end, and raised() tells the two apart.
 */
#include <gtest/gtest.h>

#include <optional>

#include "base/cancel_signal.h"
#include "base/runtime.h"

namespace vantrel {
namespace {

TEST(CancelSignal, EveryWaiterWakesWhenTheFlagIsRaised) {
    CancelSignal signal = make_cancel_signal(runtime_context().get_executor());
    // A copied receiver watches the same signal, so one send() must end both waits.
    CancelReceiver copy = signal.receiver;
    auto first = spawn_task(signal.receiver.wait());
    auto second = spawn_task(copy.wait());
    EXPECT_TRUE(signal.sender.has_listener());
    signal.sender.send();
    first.wait();
    second.wait();
    EXPECT_TRUE(copy.raised());
    block_on(copy.wait());  // stays woken
}

TEST(CancelSignal, ADroppedSenderWakesWithoutRaising) {
    std::optional<CancelSignal> signal(make_cancel_signal(runtime_context().get_executor()));
    CancelReceiver receiver = signal->receiver;
    auto waiting = spawn_task(receiver.wait());
    { CancelSender gone = std::move(signal->sender); }
    waiting.wait();
    EXPECT_TRUE(receiver.woken());
    EXPECT_FALSE(receiver.raised());
}

TEST(CancelSignal, TheSenderKnowsWhetherAnyoneStillListens) {
    CancelSender sender = [] {
        CancelSignal signal = make_cancel_signal(runtime_context().get_executor());
        // Moving out the sender alone lets the receiver die with the local signal when the lambda
        // returns.
        return std::move(signal.sender);
    }();
    EXPECT_FALSE(sender.has_listener());
}

}  // namespace
}  // namespace vantrel
