// Import of Whisper-style JSON as an asset's transcript: every segment is
// checked before anything is written.

#include <string>

#include "base/files.h"
#include "base/frontend_events.h"
#include "base/json_fields.h"
#include "base/time.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "content/transcript_document.h"
#include "content/transcript_source.h"
#include "store/asset_record.h"
#include "store/project_document.h"

namespace vantrel::content {
namespace {

// Words may stick out of their utterance by this much rounding.
constexpr double kWordTolerance = 0.02;
// Segments may end this far past the asset's duration.
constexpr double kDurationTolerance = 1.0;
// A word strictly below this flags its whole utterance: 0.64 does, 0.65 does not. Words without a
// numeric probability are ignored.
constexpr double kReviewProbability = 0.65;

// `segments` wins when both keys hold arrays, and a key with any other value is passed over. The
// result points into `input`, which must outlive it.
Result<const Json*> segment_list(const Json& input) {
    for (const char* key : {"segments", "transcription"})
        if (const Json* list = json_member(input, key); list && list->is_array()) return list;
    return Error("需要 Whisper JSON 的 segments 或 transcription 数组");
}

// Seconds from `key`, else milliseconds from offsets.<offset_key>.
std::optional<double> segment_time(const Json& segment, const char* key, const char* offset_key) {
    // A numeric `key` takes precedence, so offsets count only without one; an offset of 1500 gives
    // 1.5. Start and end are looked up separately and may come from different forms.
    if (const Json* seconds = json_member(segment, key); seconds && seconds->is_number()) return seconds->get<double>();
    const Json* millis = json_member(member_or_null(segment, "offsets"), offset_key);
    if (millis && millis->is_number()) return millis->get<double>() / 1000.0;
    return std::nullopt;
}

Json copy_or_null(const Json& object, std::string_view key) { return member_or_null(object, key); }

// Prefers `word` to `text`, and falls back to an empty string, so a stored word's text is a string
// and not null.
Json word_text(const Json& word) {
    if (const std::string* text = json_string_member(word, "word")) return *text;
    if (const std::string* text = json_string_member(word, "text")) return *text;
    return "";
}

bool needs_review(const Json& words) {
    for (const Json& word : words) {
        const Json& probability = member_or_null(word, "probability");
        if (probability.is_number() && probability.get<double>() < kReviewProbability) return true;
    }
    return false;
}

// Checks and converts in one pass and stops at the first bad segment. It works on a local array
// only, so a failure halfway leaves an earlier transcript untouched.
Result<Json> build_utterances(const Json& segments, const Json& asset) {
    Json utterances = Json::array();
    std::uint64_t word_count = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Json& segment = segments[i];
        const auto start = segment_time(segment, "start", "from");
        if (!start) return Error("缺少转录开始时间");
        const auto end = segment_time(segment, "end", "to");
        if (!end) return Error("缺少转录结束时间");
        // A segment of zero length is refused along with negative and reversed times. Segments are
        // not compared with each other, so overlapping or unordered ones pass.
        if (!(*start >= 0.0 && *start < *end)) return Error("转录时间超出素材");
        const double duration = TRY(get_number_field(asset, "duration"));
        // For an asset of 60 seconds an end of 61 passes and 61.5 does not. The accepted end is
        // stored as given, not cut back to the duration.
        if (!(*end <= duration + kDurationTolerance)) return Error("转录时间超出素材");

        Json words = Json::array();
        if (const Json* input_words = json_member(segment, "words"); input_words && input_words->is_array()) {
            for (const Json& input_word : *input_words) {
                const double word_start = TRY(get_number_field(input_word, "start"));
                const double word_end = TRY(get_number_field(input_word, "end"));
                // In a segment of 5–8 a word starting at 4.99 passes and one at 4.9 does not.
                // Unlike segments, words may have zero length.
                if (!(word_start >= *start - kWordTolerance && word_start <= word_end &&
                      word_end <= *end + kWordTolerance))
                    return Error("词级时间超出语句范围");
                Json word = Json::object();
                // The count runs on across utterances: if the first holds w1 to w3, the next
                // starts at w4. Story plans look up words and utterances in one list, so the ids
                // must be unique across the transcript, and the `w` and `u` prefixes keep the two
                // kinds apart.
                word["id"] = "w" + std::to_string(++word_count);
                word["start"] = member_or_null(input_word, "start");
                word["end"] = member_or_null(input_word, "end");
                word["text"] = word_text(input_word);
                word["probability"] = copy_or_null(input_word, "probability");
                words.push_back(std::move(word));
            }
        }
        const std::string_view text = TRY(require_string_field(segment, "text"));

        // Has to be worked out before `words` is moved into the utterance, after which there would
        // be nothing left to inspect.
        const bool review = needs_review(words);
        Json utterance = Json::object();
        utterance["id"] = "u" + std::to_string(i + 1);
        utterance["start"] = *start;
        utterance["end"] = *end;
        utterance["text"] = std::string(trim_white_space(text));
        utterance["words"] = std::move(words);
        utterance["needsReview"] = review;
        utterances.push_back(std::move(utterance));
    }
    return utterances;
}

}  // namespace

Result<Json> ingest_transcript(std::string_view project_id, std::string_view asset_id, const Json& input) {
    const Json document = TRY(store::read_project_document(project_id));
    const Json& asset = *TRY(store::find_project_asset(document, asset_id));
    const Json* segments = TRY(segment_list(input));
    if (segments->empty()) return Error("转录结果为空");
    Json utterances = TRY(build_utterances(*segments, asset));

    const std::string_view path = TRY(require_string_field(asset, "path"));
    // Taken at import so that load_asset_transcript can later tell whether the asset's file has
    // changed.
    const SourceFileStamp stamp = TRY(read_source_file_stamp(std::filesystem::path(path)));

    Json source = Json::object();
    source["path"] = std::string(path);
    source["size"] = stamp.size;
    source["mtimeMs"] = finite_or_null(stamp.mtime_ms);
    source["duration"] = copy_or_null(asset, "duration");

    Json transcript = Json::object();
    transcript["version"] = 1u;
    // Each import gets a new id, so a story plan made from an earlier transcript no longer matches
    // and is refused.
    transcript["id"] = new_uuid_v4();
    transcript["projectId"] = std::string(project_id);
    transcript["assetId"] = std::string(asset_id);
    transcript["createdAt"] = now_rfc3339();
    transcript["provider"] = "local";
    transcript["model"] = copy_or_null(input, "model");
    transcript["language"] = copy_or_null(input, "language");
    transcript["source"] = std::move(source);
    transcript["utterances"] = std::move(utterances);

    const auto file = TRY(transcript_file_path(project_id, asset_id));
    // The file is replaced before the event goes out, so a listener that reloads on it finds the
    // new transcript.
    TRY(write_json_atomically(file, transcript));
    Json payload = Json::object();
    payload["projectId"] = std::string(project_id);
    emit_frontend_event("project-changed", payload);
    return transcript;
}

}  // namespace vantrel::content
