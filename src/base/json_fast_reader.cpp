/*
 * Parses JSON text in one forward pass by recursive descent, building the tree straight into the
 * caller's `Json`. The methods share one cursor: those that read a value start on its first byte,
 * leave the cursor just past it, and return false as soon as the text breaks the grammar they
 * accept. `document` adds the demand that only white space surrounds the value. A false result
 * from any depth travels up unchanged and becomes an empty optional, so a half-built tree never
 * reaches the caller.
 */
#include "base/json_fast_reader.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "base/unicode.h"

namespace vantrel {
namespace {

// Holds bare pointers into the text, which must outlive the reader. After a false return the
// cursor and the output are left wherever parsing stopped, so a reader serves for one document
// only.
class Reader {
public:
    explicit Reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool document(Json& out) {
        skip_space();
        if (!value(out)) return false;
        skip_space();
        return at_ == end_;
    }

private:
    const char* at_;
    const char* end_;

    void skip_space() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    // The length is compared first so that the view never reaches past the end. What follows the
    // word is left to the caller: in "truex" the word matches, and the caller then refuses the x.
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool value(Json& out) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{': return object(out);
            case '[': return array(out);
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = std::move(text);
                return true;
            }
            // `out` is set before the word is checked; on a mismatch the false result discards the
            // whole tree.
            case 't': out = true; return literal("true");
            case 'f': out = false; return literal("false");
            case 'n': out = nullptr; return literal("null");
            default: return number(out);
        }
    }

    bool object(Json& out) {
        ++at_;
        out = Json::object();
        skip_space();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            skip_space();
            std::string key;
            // A key is also demanded after a comma, so {"a":1,} fails here on the closing brace.
            if (at_ == end_ || *at_ != '"' || !string(key)) return false;
            skip_space();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skip_space();
            // operator[] keeps a repeated key where it first stood.
            if (!value(out[std::move(key)])) return false;
            skip_space();
            if (at_ == end_) return false;
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_++ != ',') return false;
        }
    }

    bool array(Json& out) {
        ++at_;
        out = Json::array();
        skip_space();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            skip_space();
            // The element is parsed in place inside the array, which saves building it apart and
            // moving it in. The reference from back() stays good because nothing is appended to
            // this array until the element is complete.
            out.push_back(nullptr);
            if (!value(out.back())) return false;
            skip_space();
            if (at_ == end_) return false;
            if (*at_ == ']') {
                ++at_;
                return true;
            }
            if (*at_++ != ',') return false;
        }
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits, most significant first: 20AC gives 2, 32, 522 and then 8364,
    // which is 0x20AC.
    bool code_unit(std::uint32_t& unit) {
        if (end_ - at_ < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_digit(*at_++);
            if (digit < 0) return false;
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    // Spreads the code point over one to four bytes, six bits in each continuation byte: 0x20AC
    // becomes E2 82 AC. The caller must have ruled out surrogates, since they would be encoded
    // here without complaint.
    static void append_utf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Entered with the cursor just past the backslash.
    bool escape(std::string& out) {
        if (at_ == end_) return false;
        switch (*at_++) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return false;
        }
        std::uint32_t unit = 0;
        if (!code_unit(unit)) return false;
        // A low surrogate is valid only as the second half of a pair, which is consumed below, so
        // one met here stands alone.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!code_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, unit);
        return true;
    }

    // Copies whole runs between escapes instead of single bytes. Cutting runs at quotes and
    // backslashes cannot split a valid UTF-8 sequence, because every byte of a multi-byte one is
    // 0x80 or above; so each run can be checked by itself, and only when it holds such a byte.
    bool string(std::string& out) {
        ++at_;
        for (;;) {
            const char* run = at_;
            bool plain_ascii = true;
            while (at_ != end_ && *at_ != '"' && *at_ != '\\') {
                const auto byte = static_cast<unsigned char>(*at_);
                // JSON allows control characters in a string only as escapes.
                if (byte < 0x20) return false;
                if (byte >= 0x80) plain_ascii = false;
                ++at_;
            }
            const std::string_view piece(run, static_cast<std::size_t>(at_ - run));
            if (!plain_ascii && !is_valid_utf8(piece)) return false;
            out += piece;
            if (at_ == end_) return false;
            if (*at_++ == '"') return true;
            if (!escape(out)) return false;
        }
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // At least one digit is required, which is what refuses "-", "1." and "1e".
    bool digits() {
        if (at_ == end_ || !is_digit(*at_)) return false;
        while (at_ != end_ && is_digit(*at_)) ++at_;
        return true;
    }

    bool number(Json& out) {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_) return false;
        // A leading zero stands alone: for "01" only the 0 is consumed, and the caller then
        // refuses the 1.
        if (*at_ == '0') ++at_;
        else if (!digits()) return false;
        bool integral = true;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            integral = false;
            if (!digits()) return false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            integral = false;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digits()) return false;
        }
        if (integral && negative) {
            std::int64_t signed_value = 0;
            // A failed conversion falls through to the double below: -9223372036854775808 still
            // fits, one less does not. In the unsigned branch 18446744073709551615 is the last
            // value kept as an integer.
            if (std::from_chars(start, at_, signed_value).ec == std::errc()) {
                out = signed_value;
                return true;
            }
        } else if (integral) {
            std::uint64_t unsigned_value = 0;
            if (std::from_chars(start, at_, unsigned_value).ec == std::errc()) {
                out = unsigned_value;
                return true;
            }
        }
        // Out of range for its kind, or with a fraction or exponent: a double,
        // unless it is beyond a double's range, which the general parser reads.
        double real = 0;
        if (std::from_chars(start, at_, real).ec != std::errc()) return false;
        out = real;
        return true;
    }
};

}  // namespace

std::optional<Json> read_json_quickly(std::string_view text) {
    Json value;
    Reader reader(text);
    if (!reader.document(value)) return std::nullopt;
    return value;
}

}  // namespace vantrel
