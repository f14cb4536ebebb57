/*
 * Keeps an optional folder in a process-wide hook; readers get their own copy of the path, and
 * setting nullopt empties the hook so that later reads find none.
 */
#include "base/desktop_resource_folder.h"

#include "base/process_hook.h"

namespace vantrel {
namespace {

constinit ProcessHook<std::filesystem::path> resource_folder;

}  // namespace

std::optional<std::filesystem::path> desktop_resource_folder() {
    if (const auto folder = resource_folder.get()) return *folder;
    return std::nullopt;
}

void set_desktop_resource_folder(std::optional<std::filesystem::path> folder) {
    if (folder) resource_folder.set(std::move(*folder));
    else resource_folder.reset();
}

}  // namespace vantrel
