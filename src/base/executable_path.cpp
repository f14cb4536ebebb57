#include "base/executable_path.h"

#include <mutex>
#include <system_error>

namespace vantrel {
namespace {

std::mutex override_mutex;
std::optional<std::filesystem::path> directory_override;

}  // namespace

std::optional<std::filesystem::path> current_executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> executable_directory() {
    {
        std::lock_guard lock(override_mutex);
        if (directory_override) return directory_override;
    }
    auto executable = current_executable_path();
    if (!executable || !executable->has_parent_path()) return std::nullopt;
    return executable->parent_path();
}

void set_executable_directory_for_testing(std::optional<std::filesystem::path> directory) {
    std::lock_guard lock(override_mutex);
    directory_override = std::move(directory);
}

}  // namespace vantrel
