/*
 * Gives the program's carried PNG bytes as text views that own nothing, and picks a built-in
 * background by its exact id, with no value for other ids.
 */
#include "cover/carried_pictures.h"

namespace vantrel::cover {

std::string_view picture_bytes(std::span<const std::uint8_t> picture) noexcept {
    return {reinterpret_cast<const char*>(picture.data()), picture.size()};
}

std::optional<std::string_view> builtin_background_picture(std::string_view id) noexcept {
    if (id == "lifestyle") return picture_bytes(lifestyle_background_png());
    if (id == "travel") return picture_bytes(travel_background_png());
    return std::nullopt;
}

}  // namespace vantrel::cover
