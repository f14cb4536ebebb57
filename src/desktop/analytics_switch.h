#pragma once
// The analytics preference of the desktop process and the start of its
// worker. The switch and the epoch themselves are base's (base/analytics.h).

namespace vantrel::desktop {

// The stored preference: false only when settings.json holds
// "analyticsEnabled": false.
bool read_analytics_preference();

// Switches analytics to `enabled`, drops the events recorded under the
// earlier epoch and has the worker empty its queue, whatever the value.
void apply_analytics_preference(bool enabled);

// Opens the channel to the analytics worker and starts the worker on its own
// thread, once for the process: when the channel is set already, nothing
// starts.
void start_analytics_worker();

}  // namespace vantrel::desktop
