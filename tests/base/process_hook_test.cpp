#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/process_hook.h"

namespace vantrel {
namespace {

using Doubler = std::function<int(int)>;

TEST(ProcessHook, CallsOnlyWhatIsSetAndAnEmptyFunctionRemovesIt) {
    ProcessHook<Doubler> hook;
    EXPECT_EQ(hook.call(2), std::nullopt);
    hook.set([](int n) { return n * 2; });
    EXPECT_EQ(hook.call(2), 4);
    hook.set(Doubler());
    EXPECT_EQ(hook.get(), nullptr);
    EXPECT_EQ(hook.call(2), std::nullopt);

    ProcessHook<std::function<void()>> notice;
    EXPECT_FALSE(notice.call());
    int calls = 0;
    notice.set([&calls] { ++calls; });
    EXPECT_TRUE(notice.call());
    EXPECT_EQ(calls, 1);
}

TEST(ProcessHook, AHookRunsOutsideTheLock) {
    // A hook that replaces itself (or reads the hook) while it runs would
    // deadlock if the call held the lock; the reader keeps the old one alive.
    ProcessHook<std::function<std::string()>> hook;
    hook.set([&hook] {
        const std::string seen = hook.get() ? "set" : "unset";
        hook.set([] { return std::string("replacement"); });
        return seen;
    });
    EXPECT_EQ(hook.call(), "set");
    EXPECT_EQ(hook.call(), "replacement");
}

TEST(ProcessHook, SetIfUnsetKeepsTheFirstValue) {
    ProcessHook<std::string> published;
    EXPECT_TRUE(published.set_if_unset("first"));
    EXPECT_FALSE(published.set_if_unset("second"));
    EXPECT_EQ(*published.get(), "first");
    published.reset();
    EXPECT_EQ(published.get(), nullptr);
}

}  // namespace
}  // namespace vantrel
