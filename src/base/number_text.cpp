/*
 * Turns numbers and JSON values into text.
 */
#include "base/number_text.h"

#include <charconv>

namespace vantrel {

std::string f64_to_string(double value) {
    if (value == 0) value = 0;  // writes -0 as 0
    // Tiny values give the longest fixed forms: 5e-324 takes 326 characters, so 400 is enough.
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

std::string json_value_to_string(const Json& value) { return to_compact_json(value); }

}  // namespace vantrel
