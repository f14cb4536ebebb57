/*
 * Turns a plan that names transcript items into timeline segments in seconds, then either reports
 * them or stores them. The project must be a simple timeline at the plan's expected revision, and
 * the transcript must be the one the plan names. Kept sections are resolved against one list of
 * utterances and words into both JSON segments and plain spans, and removed ranges are then tested
 * against those spans. The reporting and the storing path part only once all of these checks have
 * passed.
 */
#include "content/story_plan.h"

#include <string>
#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/uuid.h"
#include "content/transcript_document.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "store/single_source.h"
#include "store/timeline_edits.h"

namespace vantrel::content {
namespace {

constexpr std::size_t kMaxSections = 200;

struct Span {
    double start;
    double end;
};

// Touching ends do not count: 0–5 and 5–8 pass because 5 < 5 is false, while 0–5 and 4.9–8
// overlap.
bool overlaps(const Span& a, const Span& b) { return b.start < a.end && a.start < b.end; }

// Every utterance followed by its words: section ends may name either.
std::vector<const Json*> flattened_transcript_items(const Json& utterances) {
    // The pointers lead into `utterances`, so the transcript that holds them must outlive this
    // list and stay unmodified.
    std::vector<const Json*> items;
    for (const Json& utterance : utterances) {
        items.push_back(&utterance);
        if (const Json* words = json_member(utterance, "words"); words && words->is_array())
            for (const Json& word : *words) items.push_back(&word);
    }
    return items;
}

// [start of the `from` item, end of the `to` item] of a section or removed range.
Result<Span> resolve_range(const std::vector<const Json*>& items, const Json& range) {
    const Json* from = TRY(find_utterance_by_id(items, member_or_null(range, "from")));
    const Json* to = TRY(find_utterance_by_id(items, member_or_null(range, "to")));
    const double start = TRY(get_number_field(*from, "start"));
    const double end = TRY(get_number_field(*to, "end"));
    return Span{start, end};
}

Result<Json> kept_segments(const Json& plan, const std::vector<const Json*>& items, std::vector<Span>& spans) {
    const Json* sections = TRY(require_array_field(plan, "sections"));
    if (sections->empty() || sections->size() > kMaxSections) return Error("叙事片段数量无效");
    Json segments = Json::array();
    for (const Json& section : *sections) {
        const Span span = TRY(resolve_range(items, section));
        // Refuses an empty range as well as a reversed one, such as a `to` word that ends before
        // the `from` item starts.
        if (!(span.end > span.start)) return Error("叙事范围无效");
        const std::string_view reason = TRY(require_string_field(section, "reason"));
        if (reason.empty()) return Error("需要保留理由");
        Json segment = Json::object();
        // Fresh ids are made on every call, so those in a report differ from the ones a later
        // apply hands to the store.
        segment["id"] = new_uuid_v4();
        segment["label"] = member_or_null(section, "label");
        segment["start"] = span.start;
        segment["end"] = span.end;
        segment["enabled"] = true;
        segments.push_back(std::move(segment));
        spans.push_back(span);
    }
    // Compares each pair once, whatever order the plan lists them in; 200 sections make 19,900
    // comparisons. The segments keep the plan's order and are not sorted by time.
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j = i + 1; j < spans.size(); ++j)
            if (overlaps(spans[i], spans[j])) return Error("保留范围不能重复");
    return segments;
}

Result<void> check_removed_ranges(const Json& plan, const std::vector<const Json*>& items,
                                  const std::vector<Span>& kept) {
    const Json& removed = member_or_null(plan, "removed");
    // Anything but an array, including a missing member, counts as no removed ranges.
    if (!removed.is_array()) return {};
    for (const Json& entry : removed) {
        const Span span = TRY(resolve_range(items, entry));
        if (!(span.end > span.start)) return Error("删除范围无效");
        for (const Span& segment : kept)
            if (overlaps(span, segment)) return Error("保留与删除范围冲突");
    }
    return {};
}

Result<Json> apply_segments(const Json& plan, std::string_view project_id, const Json& segments,
                            std::string_view summary) {
    const Json& expected = member_or_null(plan, "expectedRevision");
    // Has to precede the conversion to an unsigned integer below, which must not see a negative,
    // fractional or missing revision.
    TRY(ensure_condition(expected.is_number_unsigned(), "版本无效"));
    // The revision goes along to the store because the caller compared it against a document read
    // earlier.
    Json document = TRY(store::set_segments(project_id, expected.get<std::uint64_t>(), segments, summary));
    const auto folder = TRY(store::find_project_directory(project_id));
    // Named after the revision in the document the store returned, not the one the plan expected.
    // Writing only after the store has accepted the segments means a refused edit leaves no plan
    // file.
    const std::string name = "story-plan-" + to_compact_json(member_or_null(document, "revision")) + ".json";
    TRY(write_json_atomically(folder / name, plan));
    return document;
}

}  // namespace

Json build_joins(const Json& segments) {
    Json joins = Json::array();
    // Starting at 1 gives one join fewer than there are segments, and an empty array for none or
    // one.
    for (std::size_t i = 1; i < segments.size(); ++i) {
        Json join = Json::object();
        join["left"] = segments[i - 1];
        join["right"] = segments[i];
        joins.push_back(std::move(join));
    }
    return joins;
}

Result<Json> check_or_apply_story_plan(const Json& plan, bool apply) {
    const std::string project_id(TRY(require_string_field(plan, "projectId")));
    const Json document = TRY(store::read_project_document(project_id));
    if (!store::is_simple_timeline(document))
        return Error("叙事计划目前要求单素材时间轴；多素材请使用 set_timeline");
    if (!json_values_equal(member_or_null(document, "revision"), member_or_null(plan, "expectedRevision")))
        return Error("项目版本已改变");

    const Json transcript = TRY(load_asset_transcript(project_id, std::nullopt));
    if (!json_values_equal(member_or_null(transcript, "id"), member_or_null(plan, "transcriptId")))
        return Error("文稿版本已改变");
    const Json* utterances = TRY(require_array_field(transcript, "utterances"));
    const std::vector<const Json*> items = flattened_transcript_items(*utterances);

    std::vector<Span> spans;
    Json segments = TRY(kept_segments(plan, items, spans));
    TRY(check_removed_ranges(plan, items, spans));
    // Required for a report too, so a plan cannot pass the check and then fail on apply for want
    // of a summary.
    const std::string summary(TRY(require_string_field(plan, "summary")));
    if (apply) return apply_segments(plan, project_id, segments, summary);

    // The joins hold copies of the segments, so they must be built before `segments` is moved into
    // the report.
    Json joins = build_joins(segments);
    Json report = Json::object();
    report["summary"] = summary;
    report["segments"] = std::move(segments);
    report["revision"] = member_or_null(document, "revision");
    report["joins"] = std::move(joins);
    return report;
}

}  // namespace vantrel::content
