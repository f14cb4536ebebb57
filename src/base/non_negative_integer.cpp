/*
 * Checks the stored number kind before reading, so a float or a string is never converted.
 */
#include "base/non_negative_integer.h"

namespace vantrel {

std::optional<std::uint64_t> non_negative_integer(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // Unsigned values have already returned, so this reads signed storage only.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

}  // namespace vantrel
