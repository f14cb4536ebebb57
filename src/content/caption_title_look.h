#pragma once
// The look that caption frames and title graphics share.

#include <string_view>

namespace vantrel::content {

inline constexpr std::string_view kTextFontStack = "Arial, PingFang SC, Microsoft YaHei, sans-serif";
inline constexpr std::string_view kTextColour = "#ffffff";
inline constexpr std::string_view kDarkColour = "#151515";  // outline and band
inline constexpr std::string_view kAccentColour = "#d4f54a";

// Estimated advance of one character in em units.
constexpr double text_em_width(char32_t c) noexcept { return c < 128 ? 0.6 : 1.0; }

}  // namespace vantrel::content
