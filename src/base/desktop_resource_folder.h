#pragma once
// The desktop application's folder of resources, which it shares with the
// libraries that look for files shipped with the application (built-in
// skills). Outside the desktop application there is none.

#include <filesystem>
#include <optional>

namespace vantrel {

// The folder the desktop set, or none.
std::optional<std::filesystem::path> desktop_resource_folder();

// Set by the desktop application at start (and by tests); nullopt clears it.
void set_desktop_resource_folder(std::optional<std::filesystem::path> folder);

}  // namespace vantrel
