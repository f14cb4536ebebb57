#pragma once
// This build installed by `cmake --install` into a folder of its own, and a
// way to run a program there with the checkout and this build's folder out
// of sight (an empty file system mounted over each in a mount namespace of
// its own), so that whatever it finds, it finds beside itself.

#include <filesystem>
#include <string>

namespace vantrel::testing {

// Runs `cmake --install` of this build into `prefix`, one component ("program",
// "desktop") or all of them; fails the test on an error.
void install_this_build(const std::filesystem::path& prefix, const std::string& component = {});

// The same, staged: every component installed for `prefix` under `destdir`.
void stage_this_build(const std::filesystem::path& destdir, const std::filesystem::path& prefix);

// Whether this machine lets an unprivileged process hide folders in a mount
// namespace of its own (unshare --map-root-user --mount).
bool checkout_can_be_hidden();

// Writes an executable script at `path` that runs its arguments (a program
// and its arguments) from / with the checkout and this build hidden.
std::filesystem::path write_checkout_hiding_launcher(const std::filesystem::path& path);

}  // namespace vantrel::testing
