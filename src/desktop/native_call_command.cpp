/*
 * Wraps one dispatched operation with argument reading and usage tracking. Arguments are read
 * first, so a malformed call records nothing; a tracked operation then opens its usage record
 * before the dispatch and closes it from the result.
 */
#include "desktop/native_call_command.h"

#include <array>
#include <utility>

#include "base/analytics.h"
#include "desktop/command_arguments.h"

namespace vantrel::desktop {
namespace {

constexpr std::string_view kCommand = "native_call";

// Several operations can share a feature: both cover exports count as cover_export.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kTrackedFeatures{{
    {"silence", "silence"},
    {"exportCover", "cover_export"},
    {"exportCoverGroup", "cover_export"},
    {"highlightCaptions", "caption_highlight"},
}};

}  // namespace

std::optional<std::string_view> tracked_feature(std::string_view operation) {
    for (const auto& [name, feature] : kTrackedFeatures)
        if (name == operation) return feature;
    return std::nullopt;
}

Task<Result<Json>> run_native_call(Json command_args, NativeDispatch dispatch) {
    std::string operation = CO_TRY(command_string(command_args, kCommand, "operation"));
    Json args = CO_TRY(command_value(command_args, kCommand, "args"));
    std::optional<FeatureUsage> usage;
    // This has to precede the dispatch, which moves `operation` away.
    if (const auto feature = tracked_feature(operation)) usage.emplace(track_feature_started(std::string(*feature)));
    Result<Json> result = co_await dispatch(std::move(operation), std::move(args));
    if (usage) {
        // ok() is tested first because only a successful result has a value to examine.
        if (result.ok() && result->is_null()) usage->finish_dismissed();
        else track_feature_outcome(*usage, result);
    }
    co_return result;
}

}  // namespace vantrel::desktop
