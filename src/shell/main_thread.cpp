#include "shell/main_thread.h"

#include <deque>
#include <mutex>

#include <glib.h>

namespace vantrel::shell {
namespace {

// One queue keeps the order, and one scheduled drain at a time empties it.
// The drain is always an idle source of the main context: invoking the
// context directly would run the work on a foreign thread whenever that
// thread manages to acquire the context (before the main loop runs, or
// between its iterations).
struct MainQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    bool drain_scheduled = false;
};

MainQueue& main_queue() {
    static MainQueue* queue = new MainQueue;  // never destroyed: threads may post until exit
    return *queue;
}

gboolean drain(gpointer) {
    MainQueue& queue = main_queue();
    for (;;) {
        std::function<void()> next;
        {
            const std::lock_guard lock(queue.mutex);
            if (queue.work.empty()) {
                queue.drain_scheduled = false;
                return G_SOURCE_REMOVE;
            }
            next = std::move(queue.work.front());
            queue.work.pop_front();
        }
        next();
    }
}

}  // namespace

void run_on_main_thread(std::function<void()> work) {
    MainQueue& queue = main_queue();
    bool schedule = false;
    {
        const std::lock_guard lock(queue.mutex);
        queue.work.push_back(std::move(work));
        schedule = !queue.drain_scheduled;
        queue.drain_scheduled = true;
    }
    if (!schedule) return;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);  // as g_main_context_invoke: ahead of redraws
    g_source_set_callback(source, drain, nullptr, nullptr);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

}  // namespace vantrel::shell
