/*
 * Builds one literal shell word.
 */
#include "base/posix_quote.h"

namespace vantrel {

std::string posix_single_quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // Closes the quotes, adds an escaped quote and reopens them.
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    quoted += "'";
    return quoted;
}

}  // namespace vantrel
