#pragma once
// Proposed cut list of a single-source project: the pieces of every enabled
// clip between the pauses FFmpeg's silence detector finds, with a margin of
// silence kept on both sides. Computes only; nothing is written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::tools {

// A stretch of source time, in seconds.
struct TimeRange {
    double start = 0;
    double end = 0;
};

struct SilenceReport {
    std::vector<TimeRange> silences;
    // A start still waiting for its end when the output ended.
    std::optional<double> open_start;
};

// The pauses in the detector's own lines of FFmpeg's standard error, in
// order. Fails with the number parser's message for a time such as 1.2.3.
Result<SilenceReport> parse_silence_report(std::string_view error_output);

// The pieces of the enabled clips between `silences`, clip by clip; fails
// with "无效数值 in" / "无效数值 out" for an enabled clip without them.
Result<std::vector<TimeRange>> kept_ranges(const Json& clips, const std::vector<TimeRange>& silences);

// Segment records {id, label "片段 <n>", start, end, enabled: true}, numbered
// from 1 over the whole list, each with a fresh id.
Json ranges_to_segments(const std::vector<TimeRange>& ranges);

// {revision, summary, segments} for the project. Abandoning the call kills
// the detector.
Task<Result<Json>> suggest_silence_cuts(std::string project_id);

}  // namespace vantrel::tools
