/*
 * Checks the search arguments one by one and stops at the first broken rule, changing nothing.
 * Type and range checks come before the rules that compare members, which rely on them: the
 * duration comparison reads numbers without testing their type again.
 */
#include "online/stock_search_args.h"

#include <cmath>

#include "base/json_fields.h"
#include "base/unicode.h"

namespace vantrel::online {

namespace {

constexpr double kMaxDurationSeconds = 86400;

bool has(const Json& arguments, const char* key) { return json_member(arguments, key) != nullptr; }

// An absent member passes. Negative numbers and values with a fraction or decimal point, such as
// 2.0, are not unsigned integers and fail before the range test; both bounds are allowed.
Result<void> check_paging(const Json& arguments, const char* key, std::uint64_t low, std::uint64_t high) {
    const Json* value = json_member(arguments, key);
    if (!value) return {};
    if (!value->is_number_unsigned()) return Error("分页参数需为整数");
    const auto number = value->get<std::uint64_t>();
    if (number < low || number > high) return Error("分页参数超出范围");
    return {};
}

Result<void> check_duration(const Json& arguments, const char* key) {
    const Json* value = json_member(arguments, key);
    if (!value) return {};
    if (!value->is_number()) return Error("时长筛选无效");
    const double seconds = value->get<double>();
    // NaN compares false with both bounds, so the finiteness test is what catches it.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxDurationSeconds) return Error("时长筛选无效");
    return {};
}

// Call only after check_duration has accepted the key, as get expects a number.
double duration_or(const Json& arguments, const char* key, double fallback) {
    const Json* value = json_member(arguments, key);
    return value ? value->get<double>() : fallback;
}

}  // namespace

Result<void> parse_stock_search_args(const Json& arguments) {
    const std::string_view query = TRY(require_string_field(arguments, "query"));
    // Counts characters rather than bytes: 100 Chinese characters pass although they take 300
    // bytes in UTF-8, and a query of white space alone counts 0.
    const std::size_t length = count_scalar_values(trim_white_space(query));
    if (length == 0 || length > 100) return Error("搜索词需为 1–100 字");

    const std::string_view kind = TRY(require_string_field(arguments, "kind"));
    if (kind != "video" && kind != "image" && kind != "audio" && kind != "music")
        return Error("kind 需为 video/image/audio/music");

    TRY(check_paging(arguments, "page", 1, 1000));
    TRY(check_paging(arguments, "limitPerProvider", 3, 20));

    if (const Json* orientation = json_member(arguments, "orientation")) {
        const bool known = orientation->is_string() && (*orientation == "horizontal" || *orientation == "vertical" ||
                                                        *orientation == "square");
        if (!known) return Error("orientation 无效");
    }
    if (const Json* cc0 = json_member(arguments, "cc0Only"); cc0 && !cc0->is_boolean())
        return Error("cc0Only 需为布尔值");

    TRY(check_duration(arguments, "minDuration"));
    TRY(check_duration(arguments, "maxDuration"));
    // A missing bound is replaced by the end of the allowed range, so one bound alone always
    // passes. Equal bounds pass; 30 to 10 fails.
    if (duration_or(arguments, "minDuration", 0) > duration_or(arguments, "maxDuration", kMaxDurationSeconds))
        return Error("时长范围无效");

    const bool audio = kind == "audio" || kind == "music";
    // Presence alone decides: even cc0Only set to false is refused for an image or video search.
    if (!audio && (has(arguments, "minDuration") || has(arguments, "maxDuration") || has(arguments, "cc0Only")))
        return Error("时长与 CC0 筛选目前仅适用于音频");
    return {};
}

}  // namespace vantrel::online
