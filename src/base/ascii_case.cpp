/*
 * Lower-cases by byte value, independent of the locale, so multi-byte UTF-8 characters survive
 * unchanged.
 */
#include "base/ascii_case.h"

namespace vantrel {

std::string ascii_lowercase(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

}  // namespace vantrel
