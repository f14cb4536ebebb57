#include "graphics/graphic_revision.h"

namespace vantrel::graphics {

std::optional<std::uint64_t> graphic_revision(const Json* asset) {
    if (!asset) return std::nullopt;
    const Json* graphic = json_member(*asset, "graphic");
    if (!graphic || !graphic->is_object()) return std::nullopt;
    const Json* revision = json_member(*graphic, "revision");
    if (!revision || !revision->is_number_integer()) return std::nullopt;
    // A count built in code may be held signed; a stored one reads unsigned.
    if (!revision->is_number_unsigned() && revision->get<std::int64_t>() < 0) return std::nullopt;
    return revision->get<std::uint64_t>();
}

}  // namespace vantrel::graphics
