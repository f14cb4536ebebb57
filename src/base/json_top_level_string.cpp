/*
 * Finds one string member of a top-level object without building a tree. `scan_top_level_string`
 * walks the members in order, and `Scanner` skips each unwanted value by looking only at quotes,
 * backslashes and brackets. Just the wanted value, and keys containing escapes, go through the
 * general parser. The walk stops at the first decisive point, so a prefix of a document is enough
 * when the member lies within it.
 */
#include "base/json_top_level_string.h"

#include <cstring>

#include "base/json.h"

namespace vantrel {
namespace {

using Outcome = TopLevelString::Outcome;

// `peek` does no bounds check, so callers must have ruled out `at_end` first.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }
    void advance() { ++at_; }
    std::size_t position() const { return at_; }
    std::string_view slice(std::size_t from) const { return text_.substr(from, at_ - from); }

    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) advance();
    }

    // From an opening quote to just past its closing one; false when the
    // text ends first.
    bool skip_string() {
        advance();
        while (true) {
            const void* stop = std::memchr(text_.data() + at_, '"', text_.size() - at_);
            if (!stop) {
                at_ = text_.size();
                return false;
            }
            std::size_t quote = static_cast<const char*>(stop) - text_.data();
            // A quote closes the string only after an even number of backslashes. In "a\"b" the
            // quote after the backslash has one before it and is passed over; the next has none
            // and ends the string. Counting stops at `at_`, so it never runs back over the opening
            // quote or a quote already passed.
            std::size_t backslashes = 0;
            while (quote - backslashes > at_ && text_[quote - backslashes - 1] == '\\') ++backslashes;
            at_ = quote + 1;
            if (backslashes % 2 == 0) return true;
        }
    }

    // One value of any kind; false when the text ends inside it.
    bool skip_value() {
        if (peek() == '"') return skip_string();
        if (peek() != '{' && peek() != '[') {
            while (!at_end() && !std::strchr(",}] \t\n\r", peek())) advance();
            // A number or word that touches the end of the text may be cut short, so it counts as
            // unfinished.
            return !at_end();
        }
        std::size_t depth = 0;
        while (!at_end()) {
            const char c = peek();
            if (c == '"') {
                // Strings are skipped whole so that brackets inside them do not change the depth.
                if (!skip_string()) return false;
                continue;
            }
            advance();
            // Both bracket kinds share one counter: {"a":[1]} goes 1, 2, 1, 0 and ends at the last
            // brace. The first character is an opener, so the depth is at least one before any
            // closer is met.
            if (c == '{' || c == '[') ++depth;
            else if ((c == '}' || c == ']') && --depth == 0) return true;
        }
        return false;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The quoted text decoded by the general parser, escapes and UTF-8 checks
// included.
std::optional<std::string> decode_string(std::string_view quoted) {
    auto value = parse_json(quoted);
    if (!value.ok() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

}  // namespace

TopLevelString scan_top_level_string(std::string_view text, std::string_view key) {
    Scanner scan(text);
    // Judges by where the scan stands when called: at the end of the text more input could still
    // complete the object, anywhere else an unexpected character stopped it.
    const auto ran_out = [&] { return TopLevelString{scan.at_end() ? Outcome::incomplete : Outcome::malformed, {}}; };
    scan.skip_space();
    if (scan.at_end() || scan.peek() != '{') return ran_out();
    scan.advance();
    while (true) {
        scan.skip_space();
        if (scan.at_end()) return ran_out();
        if (scan.peek() == '}') return {Outcome::absent, {}};
        if (scan.peek() != '"') return ran_out();
        const std::size_t key_start = scan.position();
        if (!scan.skip_string()) return ran_out();
        const std::string_view quoted_key = scan.slice(key_start);
        const bool wanted = quoted_key.find('\\') == std::string_view::npos
                                ? quoted_key.substr(1, quoted_key.size() - 2) == key
                                : decode_string(quoted_key) == key;
        scan.skip_space();
        if (scan.at_end() || scan.peek() != ':') return ran_out();
        scan.advance();
        scan.skip_space();
        if (scan.at_end()) return ran_out();
        if (wanted) {
            // The first member with this name decides, even when its value is a number or an
            // object.
            if (scan.peek() != '"') return {Outcome::absent, {}};
            const std::size_t value_start = scan.position();
            if (!scan.skip_string()) return ran_out();
            std::optional<std::string> decoded = decode_string(scan.slice(value_start));
            // The closing quote was found, so the fault lies in the content, such as an unknown
            // escape, and more text would not mend it.
            if (!decoded) return {Outcome::malformed, {}};
            return {Outcome::found, std::move(*decoded)};
        }
        if (!scan.skip_value()) return ran_out();
        scan.skip_space();
        if (scan.at_end()) return ran_out();
        if (scan.peek() == '}') return {Outcome::absent, {}};
        if (scan.peek() != ',') return {Outcome::malformed, {}};
        scan.advance();
    }
}

}  // namespace vantrel
