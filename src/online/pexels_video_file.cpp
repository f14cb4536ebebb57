/*
 * Picks one MP4 from a list of video files in a single pass, comparing pairs in which a file wider
 * than the target sorts after one that is not, and distance decides the rest. The result points
 * into the caller's JSON and must not outlive it.
 */
#include "online/pexels_video_file.h"

#include <cstdint>
#include <utility>

#include "base/json_fields.h"

namespace vantrel::online {
namespace {

constexpr std::uint64_t kTargetWidth = 1920;

// (wider than the target, distance to it): smaller ranks better.
std::pair<bool, std::uint64_t> rank_width(std::uint64_t width) {
    // 1280 gives (false, 640) and 3840 gives (true, 1920). Since false sorts before true, 1280
    // wins.
    return width > kTargetWidth ? std::pair{true, width - kTargetWidth} : std::pair{false, kTargetWidth - width};
}

std::pair<bool, std::uint64_t> rank(const Json& file) {
    const Json& width = member_or_null(file, "width");
    if (width.is_number_unsigned()) return rank_width(width.get<std::uint64_t>());
    if (width.is_number_integer()) {
        const auto value = width.get<std::int64_t>();
        if (value >= 0) return rank_width(static_cast<std::uint64_t>(value));
        // A width of -10 ranks as 1930 away, behind a missing width at 1920.
        return {false, kTargetWidth + (0 - static_cast<std::uint64_t>(value))};  // modular negation: |value|
    }
    return {false, kTargetWidth};
}

}  // namespace

const Json* pick_pexels_video_file(const Json& video_files) {
    if (!video_files.is_array()) return nullptr;
    const Json* best = nullptr;
    std::pair<bool, std::uint64_t> best_rank;
    for (const Json& file : video_files) {
        if (!string_member_equals(file, "file_type", "video/mp4")) continue;
        const auto file_rank = rank(file);
        // The strict comparison keeps the earlier file when two rank equally.
        if (!best || file_rank < best_rank) {
            best = &file;
            best_rank = file_rank;
        }
    }
    return best;
}

}  // namespace vantrel::online
