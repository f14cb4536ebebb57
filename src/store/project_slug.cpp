/*
 * Turns a project name into a short lowercase ASCII slug for its folder. slug_words splits the
 * name into words, and project_slug joins them with hyphens up to the byte limit.
 */
#include "store/project_slug.h"

#include <vector>

#include "base/unicode.h"
#include "store/pinyin.h"

namespace vantrel::store {
namespace {

constexpr std::size_t kMaxSlugBytes = 64;

bool is_ascii_alphanumeric(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// Only a-z survive: "ê" and "ü" are folded, anything else is dropped.
std::string plain_letters(std::string_view reading) {
    std::string out;
    for (std::size_t offset = 0; offset < reading.size();) {
        const char32_t c = next_scalar(reading, offset);
        if (c == U'ê') out.push_back('e');
        else if (c == U'ü') out.push_back('v');
        else if (c >= U'a' && c <= U'z') out.push_back(static_cast<char>(c));
    }
    return out;
}

// A run of ASCII letters and digits forms one word, and each character with a reading forms its
// own. Other characters only separate: "My Trip_01" gives my, trip, 01.
std::vector<std::string> slug_words(std::string_view name) {
    std::vector<std::string> words;
    std::string word;
    // next_scalar moves `offset` forward, so the loop has no step of its own.
    for (std::size_t offset = 0; offset < name.size();) {
        const char32_t c = next_scalar(name, offset);
        if (is_ascii_alphanumeric(c)) {
            word.push_back(static_cast<char>(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c));
            continue;
        }
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string has no guaranteed content, so it is emptied before reuse.
        word.clear();
        if (const auto reading = pinyin_reading(c)) {
            std::string syllable = plain_letters(*reading);
            if (!syllable.empty()) words.push_back(std::move(syllable));
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

std::string project_slug(std::string_view name) {
    std::string slug;
    for (const std::string& word : slug_words(name)) {
        const std::size_t separator = slug.empty() ? 0 : 1;
        // The hyphen counts too: 60 bytes plus a 4-letter word makes 65, so joining stops there,
        // even if a later word would fit. Only a first word that is too long is cut, which is
        // harmless to the encoding because words are ASCII.
        if (slug.size() + separator + word.size() > kMaxSlugBytes) {
            if (slug.empty()) slug = word.substr(0, kMaxSlugBytes);
            break;
        }
        if (separator) slug.push_back('-');
        slug += word;
    }
    return slug.empty() ? "project" : slug;
}

}  // namespace vantrel::store
