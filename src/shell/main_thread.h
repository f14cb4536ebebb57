#pragma once
// The one road from any thread to GTK and WebKit, which may only be called
// on the main thread: work queued here runs there, in the order it was
// queued.

#include <functional>
#include <future>
#include <type_traits>

namespace vantrel::shell {

// Queues `work` for the main loop of the default main context, never
// running it before returning. First in, first out across all threads.
void run_on_main_thread(std::function<void()> work);

// Whether the caller is the thread that owns the default main context.
bool on_main_thread();

// Runs `work` on the main thread and waits for its value: at once when the
// caller is the main thread. Only for short work, from threads that the main
// thread never waits for.
template <typename Work>
std::invoke_result_t<Work&> call_on_main_thread(Work work) {
    using Value = std::invoke_result_t<Work&>;
    if (on_main_thread()) return work();
    auto promise = std::make_shared<std::promise<Value>>();
    std::future<Value> value = promise->get_future();
    run_on_main_thread([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<Value>) {
            work();
            promise->set_value();
        } else {
            promise->set_value(work());
        }
    });
    return value.get();
}

}  // namespace vantrel::shell
