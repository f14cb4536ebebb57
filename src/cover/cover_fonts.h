#pragma once
// The fonts of covers: the font keys that cover records hold, the families
// they stand for, and the font files the program carries for them (the four
// keyed faces and the Regular of the sans family). Covers, cover layout,
// poster thumbnails and the motion renderer all draw with these files.

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel::cover {

struct CoverFont {
    std::string_view key;
    std::string_view family;  // the family name the file declares
    std::string_view file_name;
};

inline constexpr std::array<CoverFont, 4> kCoverFonts{{
    {"sans", "Noto Sans SC", "NotoSansSC-Bold.otf"},
    {"serif", "Noto Serif SC", "NotoSerifSC-Bold.otf"},
    {"bobo", "KN Bobohei", "KNBobohei.ttf"},
    {"wenkai", "LXGW WenKai", "LXGWWenKai-Regular.ttf"},
}};

// The Regular face of the sans family, which no key names. Cover text is set
// at 700 and measured with the Bold; motion pictures set text at 400 too,
// and their poster thumbnails draw it with this face, as the page and the
// motion renderer do.
inline constexpr CoverFont kSansRegularFace{"", "Noto Sans SC", "NotoSansSC-Regular.otf"};

// Every face the SVG renderer draws with: the keyed ones, then the Regular.
inline constexpr std::array<CoverFont, 5> kDrawnFonts{
    {kCoverFonts[0], kCoverFonts[1], kCoverFonts[2], kCoverFonts[3], kSansRegularFace}};

// The family of a font key; any other key, the empty one included, is
// "Noto Sans SC". Exact and case-sensitive.
std::string_view resolve_font_family(std::string_view key) noexcept;

// One of the four keys, compared exactly.
bool is_font_key(std::string_view key) noexcept;

// Where the font files are looked for, in order: `fonts` and
// `../lib/vantrel/fonts` beside the program, then the checkout's
// `third_party/fonts`, where scripts/make-cover-fonts writes them.
std::vector<std::filesystem::path> cover_font_directories();

// The files in the order of kDrawnFonts, each from the first folder that
// holds it; fails naming the first file found nowhere.
Result<std::vector<std::filesystem::path>> find_cover_font_files();

}  // namespace vantrel::cover
