#pragma once
// The one road from any thread to GTK and WebKit, which may only be called
// on the main thread: work queued here runs there, in the order it was
// queued.

#include <functional>

namespace vantrel::shell {

// Queues `work` for the main loop of the default main context, never
// running it before returning. First in, first out across all threads.
void run_on_main_thread(std::function<void()> work);

// Whether the caller is the thread that owns the default main context.
bool on_main_thread();

}  // namespace vantrel::shell
