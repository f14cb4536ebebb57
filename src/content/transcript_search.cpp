// Finding utterances of a transcript by their text and by their id.

#include "base/json_fields.h"
#include "base/unicode.h"
#include "content/transcript_document.h"

namespace vantrel::content {

// Lowercases both sides, so the match ignores case. An empty query is found in every text, and an
// utterance without "text" is treated as having an empty one.
bool text_contains_query(const Json& object, std::string_view query) {
    const std::string* text = json_string_member(object, "text");
    return to_lower_unicode(text ? *text : "").find(to_lower_unicode(query)) != std::string::npos;
}

Result<Json> read_transcript_utterances(std::string_view project_id, const std::optional<std::string>& asset_id,
                                        std::string_view query) {
    // Fails before any search when no transcript can be read or the media file has changed, since
    // loading checks both.
    const Json transcript = TRY(load_asset_transcript(project_id, asset_id));
    const Json* utterances = TRY(require_array_field(transcript, "utterances"));
    Json matches = Json::array();
    for (const Json& utterance : *utterances)
        if (text_contains_query(utterance, query)) matches.push_back(utterance);
    Json result = Json::object();
    result["transcriptId"] = member_or_null(transcript, "id");
    result["utterances"] = std::move(matches);
    return result;
}

// The first match wins. The result is one of the pointers in `items`, so it is valid only as long
// as the utterance behind it.
Result<const Json*> find_utterance_by_id(const std::vector<const Json*>& items, const Json& id) {
    for (const Json* item : items)
        if (json_values_equal(member_or_null(*item, "id"), id)) return item;
    return Error("文稿 ID 不存在");
}

}  // namespace vantrel::content
