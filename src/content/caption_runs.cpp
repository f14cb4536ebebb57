/*
 * Cuts a caption's text into runs by repeatedly taking the earliest highlight phrase in what
 * remains, with the text before it as a plain run. Joined together, the runs give back the text
 * unchanged.
 */
#include "content/caption_runs.h"

#include <algorithm>
#include <string_view>

#include "base/json_fields.h"

namespace vantrel::content {
namespace {

// The non-empty text phrases, longest first, in array order among equals.
std::vector<std::string_view> usable_phrases(const Json& caption) {
    // These are views into the caption's own strings, so they must not outlive it. Length is
    // counted in bytes.
    std::vector<std::string_view> phrases;
    const Json& highlights = member_or_null(caption, "highlights");
    if (!highlights.is_array()) return phrases;
    for (const Json& phrase : highlights)
        if (phrase.is_string() && !phrase.get_ref<const std::string&>().empty())
            phrases.push_back(phrase.get_ref<const std::string&>());
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    return phrases;
}

}  // namespace

std::vector<CaptionRun> split_caption_runs(const Json& caption) {
    const std::string* text_member = json_string_member(caption, "text");
    const std::string_view text = text_member ? std::string_view(*text_member) : std::string_view();
    const std::vector<std::string_view> phrases = usable_phrases(caption);
    // The highlight flag counts only when no phrase is usable. Empty text gives one empty run here
    // but no runs below.
    if (phrases.empty()) return {CaptionRun{std::string(text), is_true_member(caption, "highlight")}};

    std::vector<CaptionRun> runs;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t best_at = std::string_view::npos;
        std::string_view best;
        for (std::string_view phrase : phrases) {
            const std::size_t at = rest.find(phrase);
            // Strictly less, so on a tie the longer phrase, tried first, stays. With phrases ab
            // and abc, the text abcab gives abc and then ab. A phrase not found yields npos, which
            // is never less.
            if (at < best_at) {
                best_at = at;
                best = phrase;
            }
        }
        if (best_at == std::string_view::npos) {
            runs.push_back({std::string(rest), false});
            break;
        }
        if (best_at > 0) runs.push_back({std::string(rest.substr(0, best_at)), false});
        runs.push_back({std::string(best), true});
        rest.remove_prefix(best_at + best.size());
    }
    return runs;
}

}  // namespace vantrel::content
