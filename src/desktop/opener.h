#pragma once
// The system's way of opening things: a folder in the file manager, an
// address in the browser, a file shown in its folder. Supplied by the window
// system; tests record it. Every call may wait on an outside program, so
// callers make them on the blocking pool.

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/result.h"

namespace vantrel::desktop {

class Opener {
public:
    virtual ~Opener() = default;
    // Opens the folder and waits for the opening program: the system's error
    // when it cannot start, false when it ended without success.
    virtual Result<bool> open_folder(const std::filesystem::path& folder) = 0;
    // Hands the address to the browser without waiting for it; the system's
    // error when that cannot start.
    virtual Result<void> open_url(std::string_view url) = 0;
    // Shows the file selected in its folder and waits, as open_folder.
    virtual Result<bool> reveal_file(const std::filesystem::path& path) = 0;
};

// The window system's opener for the rest of the process; null removes it.
void set_opener(std::shared_ptr<Opener> opener);

// The registered opener; without one, the error a missing opening program
// gives.
Result<std::shared_ptr<Opener>> system_opener();

}  // namespace vantrel::desktop
