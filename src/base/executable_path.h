#pragma once
// Where the running program lies, for finding the helper programs shipped
// beside it.

#include <filesystem>
#include <optional>

#include "base/result.h"

namespace vantrel {

// The running executable, from the link in procfs; none when unreadable.
std::optional<std::filesystem::path> current_executable_path();
// The same, or the system's error text when the link cannot be read.
Result<std::filesystem::path> read_current_executable_path();

// The folder that holds the running executable, or the folder set with
// set_executable_directory_for_testing.
std::optional<std::filesystem::path> executable_directory();

// Replaces the answer of executable_directory (tests place fake bundles);
// nullopt restores the real one.
void set_executable_directory_for_testing(std::optional<std::filesystem::path> directory);

// Replaces the running executable's path (a test that starts this build's
// program as the one it would start itself); nullopt restores the real one.
void set_current_executable_for_testing(std::optional<std::filesystem::path> executable);

}  // namespace vantrel
