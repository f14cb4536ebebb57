#pragma once
// What the desktop core needs of the window system. The GTK shell implements
// it; tests use a recording one, so the core runs without a display.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "desktop/menu_model.h"

namespace vantrel::desktop {

class DesktopHandle {
public:
    virtual ~DesktopHandle() = default;

    // Delivers the named event with its compact JSON payload to the page.
    // Called from any thread; never blocks on the page.
    virtual void emit_event(std::string_view name, std::string_view payload) = 0;

    // Sends `message` (compact JSON) on a channel that a page of the window
    // passed to a command ("__CHANNEL__:" + `channel`). False once the channel
    // has ended: the page was reloaded or the window closed. Any thread.
    virtual bool send_to_channel(std::string_view window_label, std::uint64_t channel,
                                 std::string_view message) = 0;

    // Replaces the application menu; on failure the menu in place stays.
    virtual Result<void> install_menu(const MenuModel& menu) = 0;

    // Ends the application and starts `program` in its place (after an
    // installed update). Does not return when it works; an error says why
    // the program could not be started, and the application goes on.
    virtual Result<void> restart(const std::filesystem::path& program) = 0;

    // Whether a window with this label is open.
    virtual bool window_exists(std::string_view label) const = 0;
};

}  // namespace vantrel::desktop
