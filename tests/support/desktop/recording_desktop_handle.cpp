/*
 * Acts as the window system for the core and turns each request into a JSON line for an optional
 * callback. Events, menus and restarts are also stored under the mutex for tests to read back as
 * copies, while channel messages go to the callback alone. Open windows are a set of labels that
 * starts with "main" and can only shrink. The lock is never held while the callback runs, so the
 * callback may query the handle.
 */
#include "tests/support/desktop/recording_desktop_handle.h"

#include "tests/support/page_corpus.h"

namespace vantrel::testing {
namespace {

const char* kind_name(desktop::MenuItem::Kind kind) {
    switch (kind) {
        case desktop::MenuItem::Kind::item: return "item";
        case desktop::MenuItem::Kind::separator: return "separator";
        case desktop::MenuItem::Kind::predefined: return "predefined";
    }
    return "";
}

const char* action_name(desktop::PredefinedAction action) {
    using A = desktop::PredefinedAction;
    switch (action) {
        case A::none: return "";
        case A::hide: return "hide";
        case A::quit: return "quit";
        case A::undo: return "undo";
        case A::redo: return "redo";
        case A::cut: return "cut";
        case A::copy: return "copy";
        case A::paste: return "paste";
        case A::select_all: return "selectAll";
    }
    return "";
}

}  // namespace

Json menu_model_json(const desktop::MenuModel& menu) {
    Json submenus = Json::array();
    for (const desktop::Submenu& submenu : menu.submenus) {
        Json items = Json::array();
        for (const desktop::MenuItem& item : submenu.items) {
            Json entry{{"kind", kind_name(item.kind)}};
            // Empty ids and texts and the action none are left out, so a bare separator becomes
            // {"kind": "separator"}.
            if (!item.id.empty()) entry["id"] = item.id;
            if (!item.text.empty()) entry["text"] = item.text;
            if (item.action != desktop::PredefinedAction::none) entry["action"] = action_name(item.action);
            items.push_back(std::move(entry));
        }
        submenus.push_back(Json{{"title", submenu.title}, {"items", std::move(items)}});
    }
    return submenus;
}

RecordingDesktopHandle::RecordingDesktopHandle(std::function<void(const Json&)> on_record)
    : on_record_(std::move(on_record)) {}

void RecordingDesktopHandle::emit_event(std::string_view name, std::string_view payload) {
    // Text that does not parse as JSON is kept as a JSON string, so a malformed payload is still
    // recorded.
    Json value = parse_json(payload).value_or(Json(std::string(payload)));
    record_page_event(name, value);
    {
        const std::lock_guard lock(mutex_);
        // Stores a copy, since the value itself is moved into the line below.
        events_.push_back({std::string(name), value});
    }
    record(Json{{"event", {{"name", std::string(name)}, {"payload", std::move(value)}}}});
}

bool RecordingDesktopHandle::send_to_channel(std::string_view window_label, std::uint64_t channel,
                                             std::string_view message) {
    // Checked before anything is recorded: a message to a closed window leaves no trace but the
    // false result. The check takes and releases the mutex itself, so it must not be called with
    // the lock held.
    if (!window_exists(window_label)) return false;
    Json value = parse_json(message).value_or(Json(std::string(message)));
    record(Json{{"channel", {{"window", std::string(window_label)}, {"id", channel}, {"message", std::move(value)}}}});
    return true;
}

Result<void> RecordingDesktopHandle::install_menu(const desktop::MenuModel& menu) {
    Json model = menu_model_json(menu);
    {
        const std::lock_guard lock(mutex_);
        menus_.push_back(model);
    }
    record(Json{{"menu", std::move(model)}});
    return ok();
}

Result<void> RecordingDesktopHandle::restart(const std::filesystem::path& program) {
    std::optional<std::string> failure;
    {
        const std::lock_guard lock(mutex_);
        // Counted and stored whether or not the restart is set to fail, so restarts() gives
        // attempts rather than successes.
        ++restarts_;
        restarted_programs_.push_back(program);
        // Copied under the lock because another thread may change the failure while the record is
        // being reported.
        failure = restart_failure_;
    }
    record(Json{{"restart", true}});
    if (failure) return Error(*failure);
    return ok();
}

std::vector<std::filesystem::path> RecordingDesktopHandle::restarted_programs() const {
    const std::lock_guard lock(mutex_);
    return restarted_programs_;
}

void RecordingDesktopHandle::fail_restarts_with(std::optional<std::string> message) {
    const std::lock_guard lock(mutex_);
    // Stays in force for each later restart, not just the next one.
    restart_failure_ = std::move(message);
}

bool RecordingDesktopHandle::window_exists(std::string_view label) const {
    const std::lock_guard lock(mutex_);
    // The set's transparent comparison allows the lookup by string_view without building a string.
    return windows_.contains(label);
}

std::vector<RecordingDesktopHandle::Event> RecordingDesktopHandle::events() const {
    const std::lock_guard lock(mutex_);
    return events_;
}

std::vector<Json> RecordingDesktopHandle::menus() const {
    const std::lock_guard lock(mutex_);
    return menus_;
}

int RecordingDesktopHandle::restarts() const {
    const std::lock_guard lock(mutex_);
    return restarts_;
}

void RecordingDesktopHandle::close_window(const std::string& label) {
    const std::lock_guard lock(mutex_);
    // Erasing a label that is not in the set does nothing, so closing a window twice is harmless.
    windows_.erase(label);
}

void RecordingDesktopHandle::record(Json line) {
    // Runs on the calling thread without the lock, so two threads can be in the callback at once
    // and it must guard its own state.
    if (on_record_) on_record_(line);
}

}  // namespace vantrel::testing
