/*
 * Finds a character's reading by binary search over runs of consecutive characters, then decodes a
 * two-character code into an index into the syllable list. The search relies on the runs being
 * sorted by their first character.
 */
#include "store/pinyin.h"

#include <algorithm>
#include <cstdint>

namespace vantrel::store {
namespace {

struct PinyinRun {
    char32_t first;
    std::uint32_t offset;
    std::uint32_t length;
};

#include "store/pinyin_table.inc"

int code_digit(char c) {
    const auto position = kPinyinCodeAlphabet.find(c);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

}  // namespace

std::optional<std::string_view> pinyin_reading(char32_t character) {
    const auto* run = std::upper_bound(std::begin(kPinyinRuns), std::end(kPinyinRuns), character,
                                       [](char32_t c, const PinyinRun& r) { return c < r.first; });
    // upper_bound yields the first run starting after the character, so the candidate is the one
    // before it; at the beginning there is none.
    if (run == std::begin(kPinyinRuns)) return std::nullopt;
    --run;
    if (character - run->first >= run->length) return std::nullopt;
    // Each character takes two code positions: the third one in a run with offset 10 uses 14 and
    // 15. Digits 2 and 5 then give index 2 * 64 + 5 = 133.
    const std::size_t at = run->offset + 2 * static_cast<std::size_t>(character - run->first);
    const int high = code_digit(kPinyinCodes[at]);
    const int low = code_digit(kPinyinCodes[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;  // a gap inside the run
    const auto index = static_cast<std::size_t>(high * 64 + low);
    if (index >= std::size(kPinyinSyllables)) return std::nullopt;
    return kPinyinSyllables[index];
}

}  // namespace vantrel::store
