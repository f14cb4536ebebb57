/*
 * Finds the running program through procfs, with two separate overrides consulted on each call.
 * The directory is derived from the executable's path, so an executable override moves it too,
 * unless a directory override is set; that one leaves the executable's path alone.
 */
#include "base/executable_path.h"

#include <cerrno>
#include <system_error>

#include "base/process_hook.h"

namespace vantrel {
namespace {

constinit ProcessHook<std::filesystem::path> directory_override;
constinit ProcessHook<std::filesystem::path> executable_override;

}  // namespace

std::optional<std::filesystem::path> current_executable_path() {
    auto path = read_current_executable_path();
    // Drops the error text; callers that must report it use read_current_executable_path.
    if (!path.ok()) return std::nullopt;
    return std::move(*path);
}

Result<std::filesystem::path> read_current_executable_path() {
    if (const auto overridden = executable_override.get()) return *overridden;
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return Error(error.message());
    if (path.empty()) return Error::from_errno(ENOENT);
    return path;
}

std::optional<std::filesystem::path> executable_directory() {
    if (const auto overridden = directory_override.get()) return *overridden;
    auto executable = current_executable_path();
    // A path without a parent part, such as a bare file name from an override, gives no directory.
    if (!executable || !executable->has_parent_path()) return std::nullopt;
    return executable->parent_path();
}

void set_executable_directory_for_testing(std::optional<std::filesystem::path> directory) {
    if (directory) directory_override.set(std::move(*directory));
    else directory_override.reset();
}

void set_current_executable_for_testing(std::optional<std::filesystem::path> executable) {
    if (executable) executable_override.set(std::move(*executable));
    else executable_override.reset();
}

}  // namespace vantrel
