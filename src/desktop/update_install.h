#pragma once
// Installing an update: the archive is a gzip-compressed tar of the
// program's folder (its contents at the archive's top). It is unpacked into
// a staging folder beside the installed one, which is then swapped in by
// renames, so that a failure at any step leaves the installed folder whole.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::desktop {

// Answers the installed program, `program_name` inside `install_folder`.
Task<Result<std::filesystem::path>> install_update_archive(std::filesystem::path install_folder,
                                                           const std::string& archive,
                                                           std::string program_name);

}  // namespace vantrel::desktop
