#pragma once
// The pictures the program carries for covers, as PNG bytes in the program
// image (drawn at build time from src/cover/pictures): the two built-in
// backgrounds and the three sticker pictures. Read-only, never copied here.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vantrel::cover {

// Defined by the build's generated sources.
std::span<const std::uint8_t> lifestyle_background_png();  // 1086 × 1448, 8-bit RGB
std::span<const std::uint8_t> travel_background_png();     // 1086 × 1448, 8-bit RGB
std::span<const std::uint8_t> marker_underline_png();      // 1536 × 1024, RGBA
std::span<const std::uint8_t> sun_doodle_png();            // 1254 × 1254, RGBA
std::span<const std::uint8_t> paper_label_png();           // 1536 × 1024, RGBA

// The bytes of a carried picture as text, without a copy.
std::string_view picture_bytes(std::span<const std::uint8_t> picture) noexcept;

// The built-in background named `id` ("lifestyle" or "travel", exactly).
std::optional<std::string_view> builtin_background_picture(std::string_view id) noexcept;

}  // namespace vantrel::cover
