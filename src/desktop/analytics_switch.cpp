/*
 * Reads and applies the analytics preference and starts the worker that receives events.
 */
#include "desktop/analytics_switch.h"

#include "base/analytics.h"
#include "base/json.h"
#include "desktop/analytics_worker.h"
#include "store/settings.h"

namespace vantrel::desktop {

bool read_analytics_preference() {
    const Json settings = store::read_settings();
    const Json* stored = json_member(settings, "analyticsEnabled");
    // A missing or non-boolean setting counts as enabled.
    return !(stored && stored->is_boolean() && !stored->get<bool>());
}

void apply_analytics_preference(bool enabled) {
    set_analytics_enabled(enabled);
    clear_analytics_queue();
}

void start_analytics_worker() {
    auto [sender, receiver] = make_unbounded_channel<Json>();
    // On a repeated call the new receiver is simply dropped and the first worker keeps its
    // channel.
    if (!set_analytics_sender(std::move(sender))) return;
    spawn_analytics_worker_thread(std::move(receiver), analytics_worker_setup());
}

}  // namespace vantrel::desktop
