#pragma once
// Folders that name the process that made them ("owner.json", its process
// identity), so that one left behind by a process that died can be told
// from one still in use. A folder is made under a name of its own beside
// its place, gets its owner file, and is then renamed into place: under its
// real name it never exists without its owner. (Where this process cannot
// tell its own identity, or the file system cannot rename without
// replacing, the folder is made in place and the owner written after.)

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "base/process_identity.h"
#include "base/result.h"

namespace vantrel {

inline constexpr const char* kFolderOwnerFile = "owner.json";

// Makes `path` (not its parents) with mode `mode` before the umask and this
// process recorded as its owner. False when something exists at `path`.
Result<bool> create_owned_folder(const std::filesystem::path& path, mode_t mode = 0777);

// The owner recorded in `folder`; nullopt when there is no readable one.
std::optional<ProcessIdentity> folder_owner(const std::filesystem::path& folder);

// True only when `folder` records an owner and that process is provably gone.
bool folder_owner_provably_gone(const std::filesystem::path& folder);

// Whether `name` is the name a folder called `final_name` has while it is
// being made by `create_owned_folder`.
bool is_folder_in_making(std::string_view name, std::string_view final_name);

}  // namespace vantrel
