/*
 * Keeps one status behind a mutex, hands out copies or JSON of it, and sends an event only for
 * changes made through change_update_status.
 */
#include "desktop/update_status.h"

#include <mutex>
#include <utility>

#include "base/frontend_events.h"
#include "desktop/update_phase.h"

namespace vantrel::desktop {
namespace {

std::mutex status_mutex;
UpdateStatus status;

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Json update_status_json(const UpdateStatus& value) {
    Json json = Json::object();
    json["phase"] = value.phase;
    json["version"] = optional_text(value.version);
    json["notes"] = optional_text(value.notes);
    json["downloaded"] = value.downloaded;
    json["total"] = value.total ? Json(*value.total) : Json(nullptr);
    json["error"] = optional_text(value.error);
    return json;
}

UpdateStatus current_update_status() {
    const std::lock_guard lock(status_mutex);
    return status;
}

Json current_update_status_json() { return update_status_json(current_update_status()); }

Json change_update_status(const std::function<void(UpdateStatus&)>& change) {
    Json copy;
    {
        const std::lock_guard lock(status_mutex);
        // Runs with the mutex held and the mutex is not recursive, so `change` must not call back
        // into the functions of this file.
        change(status);
        // Taken under the same lock as the change, so the event and the answer agree even if
        // another thread changes the status next.
        copy = update_status_json(status);
    }
    emit_frontend_event("update-status", copy);
    return copy;
}

std::string current_update_phase() {
    const std::lock_guard lock(status_mutex);
    return status.phase;
}

// Answers the phase it replaced and announces nothing.
std::string set_update_phase(std::string phase) {
    const std::lock_guard lock(status_mutex);
    return std::exchange(status.phase, std::move(phase));
}

}  // namespace vantrel::desktop
