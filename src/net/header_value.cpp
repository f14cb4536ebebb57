/*
 * Compares bytes as unsigned, so those from 0x80 up pass; as negative chars they would count as
 * below 0x20.
 */
#include "net/header_value.h"

namespace vantrel::net {

bool is_valid_header_value(std::string_view value) {
    for (const char byte : value) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
    return true;
}

}  // namespace vantrel::net
