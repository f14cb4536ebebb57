#pragma once
// The phase of the self-update flow, which every front-end operation checks
// first: nothing runs while an update installs.

#include <string>

namespace vantrel::desktop {

// "idle" until the update flow moves on.
std::string current_update_phase();
void set_update_phase(std::string phase);

}  // namespace vantrel::desktop
