/*
 * Sends single values through a one-shot channel and checks what the receiving side sees for each
 * order of sending, waiting and dropping an end. The receiver is either consumed by wait_for,
 * which awaits receive(), or kept and polled through wait_ready() and take().
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/first_to_finish.h"
#include "base/oneshot_channel.h"
#include "base/runtime.h"

namespace vantrel {
namespace {

using Slot = std::optional<std::string>;

// The channel's value is itself optional, so the result has two layers: an empty outer one means
// the sender went away, a full outer one around an empty Slot means nullopt was sent.
Task<std::optional<Slot>> wait_for(OneShotReceiver<Slot> receiver) { co_return co_await receiver.receive(); }

TEST(OneShotChannel, AWaitingReceiverGetsTheValueOrLearnsThatTheSenderIsGone) {
    {
        auto [sender, receiver] = make_oneshot_channel<Slot>();
        auto waiting = spawn_task(wait_for(std::move(receiver)));
        sender.send(Slot("allow"));
        sender.send(Slot("twice"));  // a second send does nothing
        EXPECT_EQ(waiting.wait(), std::optional<Slot>(Slot("allow")));
    }
    {
        auto [sender, receiver] = make_oneshot_channel<Slot>();
        auto waiting = spawn_task(wait_for(std::move(receiver)));
        { auto dropped = std::move(sender); }
        EXPECT_EQ(waiting.wait(), std::nullopt);
    }
    {
        // Sent before anyone waits; an answer of "nothing" is still an answer.
        auto [sender, receiver] = make_oneshot_channel<Slot>();
        sender.send(std::nullopt);
        EXPECT_TRUE(receiver.ready());
        EXPECT_EQ(block_on(wait_for(std::move(receiver))), std::optional<Slot>(Slot()));
    }
    {
        // Nobody listens any more: the value is simply dropped.
        auto [sender, receiver] = make_oneshot_channel<Slot>();
        { auto gone = std::move(receiver); }
        sender.send(Slot("late"));
    }
}

TEST(OneShotChannel, AWaitGivenUpForAnotherSourceLeavesTheValue) {
    auto [sender, receiver] = make_oneshot_channel<Slot>();
    std::vector<Task<void>> waits;
    waits.push_back(receiver.wait_ready());
    waits.push_back(sleep_for(std::chrono::milliseconds(1)));
    // Nothing has been sent, so the 1 ms sleep at index 1 ends first and the wait on the receiver
    // is abandoned.
    EXPECT_EQ(block_on(first_to_finish(std::move(waits))), 1u);
    sender.send(Slot("allow"));
    waits.clear();
    waits.push_back(sleep_for(std::chrono::seconds(30)));
    waits.push_back(receiver.wait_ready());
    // The order is swapped: index 1 is now the receiver, whose value is already there and beats
    // the 30 s sleep.
    EXPECT_EQ(block_on(first_to_finish(std::move(waits))), 1u);
    EXPECT_EQ(receiver.take(), std::optional<Slot>(Slot("allow")));
}

}  // namespace
}  // namespace vantrel
