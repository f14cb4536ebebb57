#pragma once
// Whether this process is the desktop application. Work that outlives a
// request in the background (owed animation frames) is only started there:
// command-line and MCP runs end when their request does.

namespace vantrel {

bool desktop_application_started();

// Set by the desktop application at start, and by tests.
void set_desktop_application_started(bool started);

}  // namespace vantrel
