/*
 * Copies the text and swaps single bytes in place, so the length stays the same.
 */
#include "base/replace_chars.h"

namespace vantrel {

std::string replace_chars(std::string_view text) {
    std::string replaced(text);
    for (char& c : replaced)
        if (c == '/' || c == '\\' || c == ':') c = '-';
    return replaced;
}

}  // namespace vantrel
