/*
 * Races a work coroutine against a stop coroutine and checks who wins, what the race returns and
 * what becomes of the loser. Work that wins gives its value, a stop that wins gives nullopt, and
 * an exception from the winner comes out of the race. The delays decide the order, and each branch
 * notes in a Branch owned by the test how far it got, so the test can look after the coroutine is
 * gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/runtime.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using Delay = std::optional<std::chrono::milliseconds>;  // none: ends without suspending
// Far longer than a test lasts, so a branch with this delay can only lose and be dropped.
constexpr auto kNever = std::chrono::hours(1);

// What became of one branch: whether its body ran to the end, and whether
// its frame is gone (ended or dropped).
struct Branch {
    // Atomic because the coroutines may run on a different thread than the test that reads the
    // flags.
    std::atomic<bool> finished{false};
    std::atomic<bool> ended{false};
};

// The destructor runs on a normal return, on an exception and when a suspended frame is destroyed,
// so ended is set even for a branch that never reached finished.
struct EndOfFrame {
    Branch& branch;
    ~EndOfFrame() { branch.ended = true; }
};

Task<void> wait(Delay delay) {
    if (delay) co_await sleep_for(*delay);
}

Task<int> work(Delay delay, Branch& branch) {
    // Declared before the first suspension, so that a drop during the wait is noted too.
    const EndOfFrame guard{branch};
    co_await wait(delay);
    branch.finished = true;
    co_return 42;
}

Task<void> stop(Delay delay, Branch& branch) {
    const EndOfFrame guard{branch};
    co_await wait(delay);
    branch.finished = true;
}

Task<int> failing_work(std::chrono::milliseconds delay) {
    co_await sleep_for(delay);
    throw std::runtime_error("work broke");
}

Task<void> failing_stop(std::chrono::milliseconds delay) {
    co_await sleep_for(delay);
    throw std::runtime_error("stop broke");
}

TEST(RaceCancellable, TheFirstToEndWins) {
    const struct {
        const char* name;
        Delay work;
        Delay stop;
        std::optional<int> expected;
    } cases[] = {
        {"work sooner", 10ms, kNever, 42},
        {"stop sooner", kNever, 10ms, std::nullopt},
        // A stop that is due at once beats work that is done at once.
        {"both at once", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        Branch work_branch, stop_branch;
        const std::optional<int> outcome =
            block_on(race_cancellable(work(test_case.work, work_branch), stop(test_case.stop, stop_branch)));
        EXPECT_EQ(outcome, test_case.expected);
    }
}

TEST(RaceCancellable, TheLoserIsDroppedBeforeTheRaceReturns) {
    {
        SCOPED_TRACE("work loses");
        Branch work_branch, stop_branch;
        EXPECT_EQ(block_on(race_cancellable(work(kNever, work_branch), stop(10ms, stop_branch))), std::nullopt);
        // Read right after the race, without polling. The loser refers to objects of its caller,
        // such as this Branch, so its frame must not outlive the race.
        EXPECT_TRUE(work_branch.ended);
        EXPECT_FALSE(work_branch.finished);
    }
    {
        SCOPED_TRACE("stop loses");
        Branch work_branch, stop_branch;
        EXPECT_EQ(block_on(race_cancellable(work(10ms, work_branch), stop(kNever, stop_branch))), 42);
        EXPECT_TRUE(stop_branch.ended);
        EXPECT_FALSE(stop_branch.finished);
    }
}

TEST(RaceCancellable, TheWinnersExceptionIsRethrownAndTheLosersIgnored) {
    Branch branch;
    const auto message_of = [](Task<std::optional<int>> race) {
        try {
            block_on(std::move(race));
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message_of(race_cancellable(failing_work(10ms), stop(kNever, branch))), "work broke");
    // A stop that throws is not an ordinary stop: the caller gets the exception, not nullopt.
    EXPECT_EQ(message_of(race_cancellable(work(kNever, branch), failing_stop(10ms))), "stop broke");
    // The loser throws too once it is dropped; the winner's answer stands.
    EXPECT_EQ(block_on(race_cancellable(work(10ms, branch), failing_stop(kNever))), 42);
    // The dropped work never reaches its throw, so the stop still counts as a plain nullopt.
    EXPECT_EQ(block_on(race_cancellable(failing_work(kNever), stop(10ms, branch))), std::nullopt);
}

}  // namespace
}  // namespace vantrel
