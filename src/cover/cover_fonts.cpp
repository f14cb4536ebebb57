/*
 * Looks up cover fonts in fixed tables and on disk. The key functions search kCoverFonts;
 * find_cover_font_files walks the folders of cover_font_directories in order, anew on each call,
 * for the faces in kDrawnFonts.
 */
#include "cover/cover_fonts.h"

#include <algorithm>
#include <system_error>

#include "base/executable_path.h"

namespace vantrel::cover {

namespace fs = std::filesystem;

std::string_view resolve_font_family(std::string_view key) noexcept {
    const auto found = std::ranges::find(kCoverFonts, key, &CoverFont::key);
    // The fallback is the table's first entry, so "sans" has to stay first in kCoverFonts.
    return found == kCoverFonts.end() ? kCoverFonts.front().family : found->family;
}

bool is_font_key(std::string_view key) noexcept {
    return std::ranges::find(kCoverFonts, key, &CoverFont::key) != kCoverFonts.end();
}

std::vector<fs::path> cover_font_directories() {
    std::vector<fs::path> directories;
    if (const std::optional<fs::path> directory = executable_directory()) {
        directories.push_back(*directory / "fonts");
        directories.push_back(*directory / ".." / "lib" / "vantrel" / "fonts");
    }
#ifdef VANTREL_COVER_FONT_DIR
    directories.emplace_back(VANTREL_COVER_FONT_DIR);
#endif
    return directories;
}

Result<std::vector<fs::path>> find_cover_font_files() {
    const std::vector<fs::path> directories = cover_font_directories();
    std::vector<fs::path> files;
    for (const CoverFont& font : kDrawnFonts) {
        const auto found = std::ranges::find_if(directories, [&](const fs::path& directory) {
            // A missing or unreadable folder sets this error and counts as not holding the file,
            // so the search goes on to the next folder.
            std::error_code error;
            return fs::is_regular_file(directory / font.file_name, error);
        });
        // One missing face fails the whole list, which keeps the result matched index by index
        // with kDrawnFonts.
        if (found == directories.end()) return Error("找不到封面字体文件 " + std::string(font.file_name));
        files.push_back(*found / font.file_name);
    }
    return files;
}

}  // namespace vantrel::cover
