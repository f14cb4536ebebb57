#pragma once
// The CLIPBOARD selection through GTK, handed to the clipboard manager
// after each write so that the text outlives the program.

#include "desktop/clipboard.h"

namespace vantrel::shell {

class GtkSystemClipboard : public desktop::Clipboard {
public:
    // Waits for the main thread, where GTK's clipboard lives.
    Result<void> write_text(std::string_view text) override;
};

}  // namespace vantrel::shell
