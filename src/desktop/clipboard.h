#pragma once
// The system clipboard, supplied by the window system; tests record it.

#include <memory>
#include <string_view>

#include "base/result.h"

namespace vantrel::desktop {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Clears the clipboard, then holds `text` as its one string; the error
    // when the clipboard refuses it. May wait for the window system.
    virtual Result<void> write_text(std::string_view text) = 0;
};

// The window system's clipboard for the rest of the process; null removes it.
void set_clipboard(std::shared_ptr<Clipboard> clipboard);

// The registered clipboard, "The selected clipboard is not supported with
// the current system configuration." without one.
Result<std::shared_ptr<Clipboard>> system_clipboard();

}  // namespace vantrel::desktop
