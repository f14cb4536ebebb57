#pragma once
// The per-user application data directory that every process shares.

#include <filesystem>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// HOME unchanged (also empty); else USERPROFILE; else ".".
std::filesystem::path home_directory();

// VANTREL_HOME, else CADDREL_HOME, else the platform's application-data
// folder joined with "Vantrel". Touches nothing on disk.
std::filesystem::path resolve_data_directory();

// The application-data folder that holds "Vantrel" and the legacy "Caddrel":
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path application_data_root();

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else
// ~/.cache.
std::filesystem::path user_cache_root();

// Creates the data directory with "projects", "jobs", "agent-workspaces",
// "models" and "skills"; links a legacy data folder first when no home
// override is set.
Result<void> ensure_data_directory();

// Makes `current` a symbolic link to `legacy` when only `legacy` exists.
Result<void> link_legacy_data_path(const std::filesystem::path& current, const std::filesystem::path& legacy);

// Newest first by the text of `createdAt`; records without one come last.
// Stable.
void sort_by_created_at(std::vector<Json>& records);

}  // namespace vantrel::store
