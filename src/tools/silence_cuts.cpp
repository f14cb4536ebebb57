/*
 * Proposes cuts by running FFmpeg's silencedetect over a project's one source file and subtracting
 * the pauses from the enabled clips. suggest_silence_cuts reads the document, runs the detector,
 * has its standard error parsed into ranges, closes a pause left open at the end, and passes
 * ranges and clips to the subtraction. The pieces left become new segment records. Clip bounds and
 * pauses are both seconds of the same source, which is why a timeline that is not simple is
 * refused first.
 */
#include "tools/silence_cuts.h"

#include <algorithm>
#include <charconv>

#include <re2/re2.h>

#include "base/json_fields.h"
#include "base/process.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "media/helper_programs.h"
#include "store/asset_record.h"
#include "store/project_document.h"
#include "store/single_source.h"

namespace vantrel::tools {
namespace {

// In seconds. The margin has to stay under half of the detector's 0.5 s minimum, or the pieces on
// both sides of a pause could overlap.
constexpr double kMargin = 0.12;
constexpr double kShortestPiece = 0.04;
constexpr std::size_t kMostPieces = 200;

// File names and metadata tags are echoed on standard error too; only the
// detector's own lines report pauses.
constexpr std::string_view kDetectorLinePrefix = "[silencedetect @";

Result<double> parse_seconds(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so 1.2.3 parses as 1.2 with text left
    // over; the second test rejects that.
    if (error != std::errc() || end != text.data() + text.size()) return Error("invalid float literal");
    return value;
}

// Lines end at a line feed or a carriage return: FFmpeg's progress line ends
// in a carriage return right before the next log line.
template <typename Visit>
Result<void> for_each_line(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        TRY(visit(text.substr(0, end)));
        // npos + 1 wraps to 0, so without this break the last line would be visited forever.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace

Result<SilenceReport> parse_silence_report(std::string_view error_output) {
    const RE2 pattern(R"(silence_(start|end):\s*([0-9.]+))");
    if (!pattern.ok()) return Error(pattern.error());
    SilenceReport report;
    TRY(for_each_line(error_output, [&](std::string_view line) -> Result<void> {
        if (!line.starts_with(kDetectorLinePrefix)) return {};
        re2::StringPiece rest(line.data(), line.size());
        re2::StringPiece kind;
        re2::StringPiece number;
        while (RE2::FindAndConsume(&rest, pattern, &kind, &number)) {
            const double seconds = TRY(parse_seconds(std::string_view(number.data(), number.size())));
            // A second start before an end replaces the first, and an end with no start is
            // dropped.
            if (kind == "start") {
                report.open_start = seconds;
            } else if (report.open_start) {
                report.silences.push_back({*report.open_start, seconds});
                report.open_start.reset();
            }
        }
        return {};
    }));
    return report;
}

Result<std::vector<TimeRange>> kept_ranges(const Json& clips, const std::vector<TimeRange>& silences) {
    std::vector<TimeRange> kept;
    for (const Json& clip : clips) {
        if (!is_true_member(clip, "enabled")) continue;
        const double in = TRY(get_number_field(clip, "in"));
        const double out = TRY(get_number_field(clip, "out"));
        // The cursor marks where the next piece begins and moves only forward, so `silences` must
        // be in ascending order. A clip from 0 to 10 with a pause from 4 to 6 gives 0 to 4.12 and
        // 5.88 to 10.
        double cursor = in;
        for (const TimeRange& silence : silences) {
            if (silence.start > out || cursor > silence.end) continue;
            // For a clip that starts inside the pause, max keeps the end from falling before the
            // cursor; min holds the end inside the clip.
            const double keep_end = std::min(out, std::max(cursor, silence.start + kMargin));
            if (keep_end - cursor >= kShortestPiece) kept.push_back({cursor, keep_end});
            cursor = std::min(out, std::max(cursor, silence.end - kMargin));
        }
        if (out - cursor >= kShortestPiece) kept.push_back({cursor, out});
    }
    return kept;
}

Json ranges_to_segments(const std::vector<TimeRange>& ranges) {
    Json segments = Json::array();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        Json segment = Json::object();
        segment["id"] = new_uuid_v4();
        segment["label"] = "片段 " + std::to_string(i + 1);
        segment["start"] = ranges[i].start;
        segment["end"] = ranges[i].end;
        segment["enabled"] = true;
        segments.push_back(std::move(segment));
    }
    return segments;
}

Task<Result<Json>> suggest_silence_cuts(std::string project_id) {
    auto read = co_await run_blocking([&] { return store::read_project_document(project_id); });
    const Json document = CO_TRY(std::move(read));
    if (!store::is_simple_timeline(document)) co_return Error("静音建议要求单素材时间轴");
    const Json& asset = *CO_TRY(store::find_project_asset_or_first(document, std::nullopt));
    if (!is_true_member(asset, "hasAudio")) co_return Error("素材无音频");
    const auto ffmpeg = CO_TRY(media::require_executable("ffmpeg"));
    const std::string path(CO_TRY(require_string_field(asset, "path")));

    ProcessSpec spec{.program = ffmpeg,
                     .args = {"-hide_banner", "-i", path, "-af", "silencedetect=noise=-35dB:d=0.5", "-f", "null", "-"},
                     .die_with_parent = true};
    auto ran = co_await run_process(std::move(spec));
    const CapturedOutput output = CO_TRY(std::move(ran));
    if (!output.status.success()) co_return Error("静音检测失败");

    SilenceReport report = CO_TRY(parse_silence_report(lossy_utf8(output.stderr_bytes)));
    // Silence that lasts to the end of the file can leave a start with no end; the asset's
    // duration closes it.
    if (report.open_start) {
        const double duration = CO_TRY(get_number_field(asset, "duration"));
        report.silences.push_back({*report.open_start, duration});
    }
    const Json* clips = CO_TRY(require_array_field(member_or_null(document, "timeline"), "clips"));
    const std::vector<TimeRange> kept = CO_TRY(kept_ranges(*clips, report.silences));
    // More than 200 pieces is an error rather than a shortened list, which would drop the end of
    // the material.
    if (kept.empty() || kept.size() > kMostPieces) co_return Error("建议片段数量超出限制");

    Json suggestion = Json::object();
    // The revision read before the detector ran, so the caller can tell which state of the project
    // the cuts were computed from.
    suggestion["revision"] = member_or_null(document, "revision");
    suggestion["summary"] = "按静音检测缩短停顿，保留边界余量。请预览语句衔接。";
    suggestion["segments"] = ranges_to_segments(kept);
    co_return suggestion;
}

}  // namespace vantrel::tools
