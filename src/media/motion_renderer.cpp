/*
 * Searches for the animation renderer script, starting from the folder of the running executable.
 * Fixed installed places are tried first, then each folder from there upwards, and the first
 * regular file found wins.
 */
#include "media/motion_renderer.h"

#include <system_error>

#include "base/executable_path.h"

namespace vantrel::media {

namespace {

bool is_file(const std::filesystem::path& path) {
    // The overload with an error code makes a missing or unreadable path count as no file instead
    // of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

Result<std::filesystem::path> find_motion_renderer() {
    if (const auto directory = executable_directory()) {
        for (const char* relative :
             {"../Resources/bin/motion/render.mjs", "bin/motion/render.mjs", "../lib/vantrel/bin/motion/render.mjs"}) {
            const std::filesystem::path candidate = (*directory / relative).lexically_normal();
            if (is_file(candidate)) return candidate;
        }
        // A development build lies somewhere below the checkout's root.
        for (std::filesystem::path folder = directory->lexically_normal(); folder.has_relative_path();
             folder = folder.parent_path()) {
            // The walk stops at the filesystem root, which has no relative part and is not tried
            // itself.
            const std::filesystem::path candidate = folder / "motion" / "dist" / "render.mjs";
            if (is_file(candidate)) return candidate;
        }
    }
    return Error("动画运行时未构建，请运行 npm run build:motion");
}

}  // namespace vantrel::media
