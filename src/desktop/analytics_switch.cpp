#include "desktop/analytics_switch.h"

#include <atomic>
#include <mutex>

#include "base/analytics.h"
#include "base/json.h"
#include "base/process_hook.h"
#include "store/settings.h"

namespace vantrel::desktop {
namespace {

std::atomic<bool> switch_on{true};
constinit ProcessHook<AnalyticsWorkerLauncher> worker_launcher;
std::mutex start_mutex;
bool worker_started = false;

}  // namespace

bool read_analytics_preference() {
    const Json settings = store::read_settings();
    const Json* stored = json_member(settings, "analyticsEnabled");
    return !(stored && stored->is_boolean() && !stored->get<bool>());
}

bool analytics_enabled() { return switch_on.load(); }

bool set_analytics_enabled(bool enabled) { return switch_on.exchange(enabled); }

void apply_analytics_preference(bool enabled) {
    set_analytics_enabled(enabled);
    clear_analytics_queue();
}

void set_analytics_worker_launcher(AnalyticsWorkerLauncher launcher) { worker_launcher.set(std::move(launcher)); }

void start_analytics_worker() {
    const std::lock_guard lock(start_mutex);
    if (!worker_started) worker_started = worker_launcher.call();
}

}  // namespace vantrel::desktop
