/*
 * Turns an export's JSON arguments and the project document into a proposed file name.
 * `read_export_range` yields the range that `proposed_export_name` then writes in whole seconds,
 * while covers use their pixel size instead.
 */
#include "desktop/export_file_name.h"

#include <cmath>
#include <limits>

#include "base/json_fields.h"
#include "base/number_text.h"
#include "base/replace_chars.h"

namespace vantrel::desktop {

Result<std::optional<media::ExportRange>> read_export_range(const Json& range) {
    if (!range.is_object()) return std::optional<media::ExportRange>();
    const Json& start = member_or_null(range, "in");
    if (!start.is_number()) return Error("选区入点无效");
    const Json& end = member_or_null(range, "out");
    if (!end.is_number()) return Error("选区出点无效");
    return std::optional<media::ExportRange>(media::ExportRange{start.get<double>(), end.get<double>()});
}

std::uint64_t rounded_seconds(double seconds) {
    const double rounded = std::round(seconds);
    // Written as a negation so that NaN, which fails every comparison, also gives 0. 0.4 rounds to
    // 0 and 2.5 to 3.
    if (!(rounded > 0)) return 0;
    // 2^64: the first double beyond the range.
    if (rounded >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    // The two checks above leave only values that fit; converting a double outside the range would
    // be undefined.
    return static_cast<std::uint64_t>(rounded);
}

Result<std::string> proposed_export_name(const Json& document, const std::optional<media::ExportRange>& range) {
    const std::string_view name = TRY(require_string_field(document, "name"));
    std::string proposal = replace_chars(name) + "-v" + json_value_to_string(member_or_null(document, "revision"));
    // A project "demo" at revision 3 with a range from 1.5 to 9.6 gives "demo-v3-2s-10s.mp4".
    if (range)
        proposal += "-" + std::to_string(rounded_seconds(range->start)) + "s-" +
                    std::to_string(rounded_seconds(range->end)) + "s";
    return proposal + ".mp4";
}

Result<std::string> proposed_cover_name(const Json& document, const Json& cover) {
    const std::string_view name = TRY(require_string_field(document, "name"));
    return replace_chars(name) + "-封面-" + json_value_to_string(member_or_null(cover, "width")) + "x" +
           json_value_to_string(member_or_null(cover, "height")) + ".png";
}

}  // namespace vantrel::desktop
