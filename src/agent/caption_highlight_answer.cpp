/*
 * Turns a model's free-form reply into highlight phrases per caption. It cuts out the JSON array,
 * matches each element to a known caption by id, and keeps only phrases found in that caption's
 * text. Unusable elements are passed over, and the whole answer fails only when it cannot be
 * parsed or nothing remains.
 */
#include "agent/caption_highlight_answer.h"

#include <map>
#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/unicode.h"

namespace vantrel::agent {

namespace {

constexpr std::size_t kMaxPhraseChars = 20;
constexpr std::size_t kMaxPhrasesPerCaption = 3;

// Caption id → its text, for the captions that carry both as texts.
std::map<std::string, std::string, std::less<>> caption_texts(const Json& captions) {
    std::map<std::string, std::string, std::less<>> texts;
    if (!captions.is_array()) return texts;
    for (const Json& caption : captions) {
        const std::string* id = json_string_member(caption, "id");
        const std::string* text = json_string_member(caption, "text");
        // If an id occurs twice, the later text wins.
        if (id && text) texts[*id] = *text;
    }
    return texts;
}

std::vector<std::string> kept_phrases(const Json& phrases, std::string_view caption_text) {
    std::vector<std::string> kept;
    if (!phrases.is_array()) return kept;
    for (const Json& phrase : phrases) {
        // Only kept phrases count, so rejected ones do not use up the three places.
        if (kept.size() == kMaxPhrasesPerCaption) break;
        if (!phrase.is_string()) continue;
        const std::string_view trimmed = trim_white_space(phrase.get_ref<const std::string&>());
        // Length is counted in characters, not bytes: 20 Chinese characters pass although they
        // take 60 bytes.
        if (trimmed.empty() || count_scalar_values(trimmed) > kMaxPhraseChars) continue;
        // The phrase must occur in the caption exactly, or there would be nothing to highlight.
        if (caption_text.find(trimmed) == std::string_view::npos) continue;
        kept.emplace_back(trimmed);
    }
    return kept;
}

}  // namespace

Result<store::CaptionHighlights> read_caption_highlights_answer(std::string_view reply, const Json& captions) {
    // Text around the array is ignored: from 'Result: [{"id": "a"}] done' only the bracketed part
    // is parsed.
    const std::size_t open = reply.find('[');
    const std::size_t close = reply.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return Error(kNoHighlightsMessage);
    auto parsed = parse_json(reply.substr(open, close - open + 1));
    if (!parsed.ok()) return std::move(parsed).error().wrap("模型返回格式无效，请重试");

    const auto texts = caption_texts(captions);
    store::CaptionHighlights highlights;
    for (const Json& element : *parsed) {
        const std::string* id = json_string_member(element, "id");
        if (!id) continue;
        const auto caption = texts.find(*id);
        if (caption == texts.end()) continue;
        std::vector<std::string> phrases = kept_phrases(member_or_null(element, "phrases"), caption->second);
        // For a repeated id, a later element replaces the earlier phrases only if it has usable
        // ones itself.
        if (!phrases.empty()) highlights[*id] = std::move(phrases);
    }
    if (highlights.empty()) return Error(kNoHighlightsMessage);
    return highlights;
}

}  // namespace vantrel::agent
