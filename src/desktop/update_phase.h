#pragma once
// The phase of the self-update flow, which every front-end operation checks
// first: nothing runs while an update installs. It is the phase of the
// update status (update_status.h), read under the status's mutex.

#include <string>

namespace vantrel::desktop {

std::string current_update_phase();
// Sets the phase alone, without announcing it, and answers the one it
// replaced: installUpdate while its checks run, and tests.
std::string set_update_phase(std::string phase);

}  // namespace vantrel::desktop
