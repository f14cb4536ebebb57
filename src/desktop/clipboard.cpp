/*
 * Holds the process's clipboard in a hook and hands it out, or an error in its place.
 */
#include "desktop/clipboard.h"

#include "base/process_hook.h"

namespace vantrel::desktop {
namespace {
constinit ProcessHook<std::shared_ptr<Clipboard>> registered_clipboard;
}  // namespace

void set_clipboard(std::shared_ptr<Clipboard> clipboard) { registered_clipboard.set(std::move(clipboard)); }

Result<std::shared_ptr<Clipboard>> system_clipboard() {
    const auto clipboard = registered_clipboard.get();
    // Covers both a hook that was never set and one set to null.
    if (!clipboard || !*clipboard)
        return Error("The selected clipboard is not supported with the current system configuration.");
    return *clipboard;
}

}  // namespace vantrel::desktop
