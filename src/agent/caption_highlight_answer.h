#pragma once
// Reading a model's answer about caption highlights: the JSON array in the
// reply text, checked phrase by phrase against the captions it names.

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "store/caption_highlights.h"

namespace vantrel::agent {

inline constexpr const char* kNoHighlightsMessage = "模型未返回有效重点，请重试";

// The reply's text from its first "[" to its last "]" parsed as an array of
// {"id", "phrases"}. A phrase is kept when it is a text that, trimmed, is not
// empty, has at most 20 characters and occurs in the caption's text; each
// caption keeps its first three, trimmed. An element without a kept phrase
// is passed over; a later one for the same caption replaces an earlier one.
// No caption left with phrases: kNoHighlightsMessage.
Result<store::CaptionHighlights> read_caption_highlights_answer(std::string_view reply, const Json& captions);

}  // namespace vantrel::agent
