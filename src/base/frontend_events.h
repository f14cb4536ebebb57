#pragma once
// Named events pushed to the desktop front end ("project-changed",
// "job-progress", …). Without a window nothing is listening and emitting
// does nothing; the desktop installs the sink once at start.

#include <functional>
#include <string_view>

#include "base/json.h"

namespace vantrel {

// Receives the event name and the compact JSON text of its payload.
using FrontendEventSink = std::function<void(std::string_view name, std::string_view payload)>;

// Installs (or, with an empty function, removes) the process's sink.
void set_frontend_event_sink(FrontendEventSink sink);

// Never fails; an invalid name or a missing sink sends nothing.
void emit_frontend_event(std::string_view name, const Json& payload);

// Non-empty, and only Unicode letters and digits, "-", "/", ":" and "_".
bool check_event_name(std::string_view name);

}  // namespace vantrel
