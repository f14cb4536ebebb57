#pragma once
// The one gate through which a cover enters: the record read strictly, then
// its values checked in a fixed order; the first failing check gives its
// fixed message. Pure: no file, no state.

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "cover/cover_record.h"

namespace vantrel::cover {

// "封面参数无效" (wrapping the reader's message) or the first check's message.
Result<Cover> validate_cover(const Json& value);

// The steps of validate_cover, grouped; callers use validate_cover.

// The title's typography, the subtitle style and the decorations.
Result<void> validate_cover_typography(const Cover& cover);
// One of "sans", "bobo", "wenkai", "serif": "花字字体无效".
Result<void> validate_font_key(std::string_view key);
// A frame against the canvas size, the fill opacity and the shadow.
Result<void> validate_text_box(const std::optional<TextFrame>& frame, const std::optional<double>& fill_opacity,
                               const std::optional<Shadow>& shadow, double width, double height);
// "#" and six hexadecimal digits: "文字颜色无效".
Result<void> validate_text_color(std::string_view color);
// Finite and low ≤ value ≤ high, else `label` followed by "超出范围".
Result<void> check_range(std::string_view label, double value, double low, double high);

// "#" and six hexadecimal digits, exactly seven bytes.
bool is_cover_color(std::string_view color) noexcept;

}  // namespace vantrel::cover
