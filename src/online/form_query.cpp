/*
 * Encodes name and value pairs byte by byte and joins them to an address's query with "&", leaving
 * what the query already holds as it is.
 */
#include "online/form_query.h"

#include <string_view>

namespace vantrel::online {
namespace {

bool is_kept_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

void append_form_encoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (is_kept_byte(c)) {
            out += byte;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half first: byte 0xC3 gives 12 and 3, so "%C3".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

}  // namespace

void append_form_pairs(boost::urls::url& url, const QueryPairs& pairs) {
    if (pairs.empty()) return;
    // A copy in encoded form, so existing escapes are not encoded twice: "a=1" with the pair (q,
    // "b c") becomes "a=1&q=b+c".
    std::string query(url.encoded_query());
    for (const auto& [name, value] : pairs) {
        if (!query.empty()) query += '&';
        append_form_encoded(query, name);
        query += '=';
        append_form_encoded(query, value);
    }
    url.set_encoded_query(query);
}

}  // namespace vantrel::online
