/*
 * Parses, writes, compares and edits JSON values. Both parsers go through one function that
 * refuses a byte-order mark and excessive nesting before any parsing, then turns parser exceptions
 * into errors. The quick reader is tried only when no callback has to see the keys. The remaining
 * functions work on parsed values, and member lookups return pointers into the object, not copies.
 */
#include "base/json.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "base/json_fast_reader.h"

namespace vantrel {
namespace {

// Nesting depth of the text outside strings; nlohmann itself has no limit.
bool nesting_within_limit(std::string_view text) {
    // Brackets inside strings must not count, so the scan tracks whether it is in one. A backslash
    // there skips the next character, which keeps an escaped quote from ending the string.
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '[' || c == '{') {
            // Depth equal to the limit passes; one level more is refused.
            if (++depth > kMaxJsonNesting) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}

// The library's messages start with a bracketed identifier, which is cut through the "] " after
// it; text without that form stays whole.
std::string strip_exception_prefix(const char* what) {
    std::string_view text(what);
    if (!text.empty() && text.front() == '[') {
        auto close = text.find("] ");
        if (close != std::string_view::npos) text.remove_prefix(close + 2);
    }
    return std::string(text);
}

bool is_integer(const Json& v) { return v.is_number_integer(); }

}  // namespace

static Result<Json> parse_with(std::string_view text, const Json::parser_callback_t& callback);

Result<Json> parse_json(std::string_view text) { return parse_with(text, nullptr); }

Result<Json> parse_json_unique_keys(std::string_view text) {
    // One list of keys per object still open, innermost last. So {"a":{"a":1}} is accepted, while
    // {"a":1,"a":2} throws at the second key.
    std::vector<std::vector<std::string>> open_objects;
    return parse_with(text, [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) open_objects.emplace_back();
        else if (event == Json::parse_event_t::object_end) open_objects.pop_back();
        else if (event == Json::parse_event_t::key) {
            auto& keys = open_objects.back();
            const auto& key = parsed.get_ref<const std::string&>();
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                throw std::invalid_argument("duplicate field `" + key + "`");
            keys.push_back(key);
        }
        return true;
    });
}

static Result<Json> parse_with(std::string_view text, const Json::parser_callback_t& callback) {
    // The library would skip this mark silently, so it is refused here.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        return Error("syntax error at line 1, column 1: byte-order mark is not allowed");
    if (!nesting_within_limit(text)) return Error("recursion limit exceeded: nesting deeper than 128");
    if (!callback) {
        // When the quick reader gives nothing, the full parser below decides, and its message is
        // what the caller gets.
        if (auto quick = read_json_quickly(text)) return std::move(*quick);
    }
    try {
        // The last two arguments turn exceptions on and leave comments a syntax error.
        return Json::parse(text.begin(), text.end(), callback, true, false);
    } catch (const Json::exception& e) {
        return Error(strip_exception_prefix(e.what()));
    } catch (const std::invalid_argument& e) {
        // The duplicate-key callback throws this type.
        return Error(e.what());
    }
}

std::string to_pretty_json(const Json& value) {
    // The replace handler writes U+FFFD for invalid UTF-8, where the default would throw.
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string to_compact_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void write_json_compact(const Json& value, std::string& out) { out += to_compact_json(value); }

bool json_values_equal(const Json& a, const Json& b) {
    // Integers compare by value, whether stored signed or unsigned: a signed 5 equals an unsigned
    // 5. The signs are compared first, since -1 read as unsigned would equal 18446744073709551615.
    if (is_integer(a) && is_integer(b)) {
        const bool a_negative = a.is_number_integer() && !a.is_number_unsigned() && a.get<std::int64_t>() < 0;
        const bool b_negative = b.is_number_integer() && !b.is_number_unsigned() && b.get<std::int64_t>() < 0;
        if (a_negative != b_negative) return false;
        if (a_negative) return a.get<std::int64_t>() == b.get<std::int64_t>();
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    }
    // An integer and a float differ here even when numerically equal, as 1 and 1.0 are.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Json::value_t::array: {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!json_values_equal(a[i], b[i])) return false;
            return true;
        }
        case Json::value_t::object: {
            if (a.size() != b.size()) return false;
            // Member order does not matter: with equal sizes and unique keys, finding each member
            // of one object in the other is enough.
            for (const auto& [key, member] : a.items()) {
                const Json* other = json_member(b, key);
                if (!other || !json_values_equal(member, *other)) return false;
            }
            return true;
        }
        case Json::value_t::number_float:
            // Ordinary floating-point comparison: 0.0 equals -0.0, and NaN equals nothing.
            return a.get<double>() == b.get<double>();
        default:
            return a == b;
    }
}

// The last member takes the removed one's place instead of the rest shifting up: removing b from
// a, b, c, d leaves a, d, c. False means nothing was removed.
bool json_remove_member(Json& object, std::string_view key) {
    if (!object.is_object()) return false;
    auto& members = object.get_ref<Json::object_t&>();
    auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
    if (found == members.end()) return false;
    const auto index = static_cast<std::size_t>(found - members.begin());
    const auto last = members.size() - 1;
    // With nothing behind it, the last member can simply be erased.
    if (index == last) {
        members.erase(found);
        return true;
    }
    Json rebuilt = Json::object();
    std::size_t i = 0;
    for (auto& member : members) {
        if (i == index) {
            auto& moved = *(members.begin() + static_cast<std::ptrdiff_t>(last));
            // The last value is moved out here, so the branch below skips it when the loop reaches
            // its old position.
            rebuilt[moved.first] = std::move(moved.second);
        } else if (i != last) {
            rebuilt[member.first] = std::move(member.second);
        }
        ++i;
    }
    object = std::move(rebuilt);
    return true;
}

// Non-negative values are stored unsigned, the type the library's parser also gives them, so built
// and parsed values have the same type.
Json json_integer(std::int64_t value) {
    if (value >= 0) return Json(static_cast<std::uint64_t>(value));
    return Json(value);
}

// JSON has no NaN or infinity.
Json finite_or_null(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// Null means either that the key is absent or that the value is no object. The pointer is good
// only while the object lives and its members are not changed.
const Json* json_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

Json* json_member(Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const std::string* json_string_member(const Json& object, std::string_view key) {
    const Json* member = json_member(object, key);
    // A member of another type, such as the number in {"a":1}, gives null just as a missing one
    // does.
    return member && member->is_string() ? &member->get_ref<const std::string&>() : nullptr;
}

}  // namespace vantrel
