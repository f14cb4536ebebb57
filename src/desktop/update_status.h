#pragma once
// The one status of the self-update flow: what the update operations answer
// and what "update-status" carries. Every change is made under its mutex and
// announced after the mutex is released.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"

namespace vantrel::desktop {

struct UpdateStatus {
    std::string phase = "idle";
    std::optional<std::string> version;
    std::optional<std::string> notes;
    std::uint64_t downloaded = 0;
    std::optional<std::uint64_t> total;
    std::optional<std::string> error;
};

// All six keys, in order, nulls included.
Json update_status_json(const UpdateStatus& status);

// A copy of the status; nothing is announced.
UpdateStatus current_update_status();
Json current_update_status_json();

// Applies `change` under the mutex, announces the new status as
// "update-status" once the mutex is released, and answers it.
Json change_update_status(const std::function<void(UpdateStatus&)>& change);

}  // namespace vantrel::desktop
