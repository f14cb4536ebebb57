#pragma once
// A DesktopHandle without a display: it records what the core asks of the
// window system, for tests and the desktop harness.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "desktop/desktop_handle.h"

namespace vantrel::testing {

// The menu as JSON: [{title, items: [{kind, id?, text?, action?}]}].
Json menu_model_json(const desktop::MenuModel& menu);

class RecordingDesktopHandle : public desktop::DesktopHandle {
public:
    struct Event {
        std::string name;
        Json payload;
    };

    // `on_record` sees each record as a tagged line ({"event": …},
    // {"menu": …}, {"restart": true}, {"channel": {window, id, message}}) as
    // it happens, from any thread.
    explicit RecordingDesktopHandle(std::function<void(const Json& line)> on_record = {});

    void emit_event(std::string_view name, std::string_view payload) override;
    // Records the message while the window is open.
    bool send_to_channel(std::string_view window_label, std::uint64_t channel, std::string_view message) override;
    Result<void> install_menu(const desktop::MenuModel& menu) override;
    // Records the restart and answers success, or the failure set below.
    Result<void> restart(const std::filesystem::path& program) override;
    bool window_exists(std::string_view label) const override;

    std::vector<Event> events() const;
    std::vector<Json> menus() const;
    int restarts() const;
    std::vector<std::filesystem::path> restarted_programs() const;
    // Later restarts fail with `message`; nullopt makes them succeed again.
    void fail_restarts_with(std::optional<std::string> message);
    void close_window(const std::string& label);

private:
    void record(Json line);

    std::function<void(const Json&)> on_record_;
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<Json> menus_;
    int restarts_ = 0;
    std::vector<std::filesystem::path> restarted_programs_;
    std::optional<std::string> restart_failure_;
    std::set<std::string, std::less<>> windows_{"main"};
};

}  // namespace vantrel::testing
