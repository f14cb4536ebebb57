/*
 * Asks the file system what a path leads to; the error_code overloads turn failures into false
 * instead of exceptions.
 */
#include "skills/entry_kinds.h"

#include <system_error>

namespace vantrel::skills {

bool names_directory(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool names_regular_file(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace vantrel::skills
