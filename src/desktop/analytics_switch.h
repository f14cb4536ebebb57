#pragma once
// The analytics switch of the desktop process and the start of its worker.
// The worker itself registers through `set_analytics_worker_launcher`; until
// it does, starting it does nothing.

#include <functional>

namespace vantrel::desktop {

// The stored preference: false only when settings.json holds
// "analyticsEnabled": false.
bool read_analytics_preference();

// On (true) until the preference is applied.
bool analytics_enabled();
// Stores the switch; the previous value.
bool set_analytics_enabled(bool enabled);

// Switches analytics to `enabled`, drops the events recorded under the
// earlier epoch and has the worker empty its queue, whatever the value.
void apply_analytics_preference(bool enabled);

// Starts the worker once for the process through the registered launcher;
// later calls, and calls without a launcher, start nothing.
using AnalyticsWorkerLauncher = std::function<void()>;
void set_analytics_worker_launcher(AnalyticsWorkerLauncher launcher);
void start_analytics_worker();

}  // namespace vantrel::desktop
