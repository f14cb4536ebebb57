#pragma once
// A local path as the desktop's programs name it: a "file://" URI.

#include <filesystem>
#include <string>

#include <glib.h>

namespace vantrel::testing {

inline std::string file_uri(const std::filesystem::path& path) {
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text(uri ? uri : "");
    g_free(uri);
    return text;
}

}  // namespace vantrel::testing
