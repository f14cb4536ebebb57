/*
 * Turns a timeline's captions into PNG pictures and an FFmpeg concat list that times them. Caption
 * starts and ends cut the timeline into intervals within which the visible set does not change,
 * and each interval names the picture for its set. Pictures are keyed by content, so a set that
 * comes back reuses its file. The list is written after all the pictures, and the media code
 * reaches the renderer through a registered hook.
 */
#include "content/caption_frames.h"

#include <algorithm>
#include <compare>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/timeline_clips.h"
#include "base/uuid.h"
#include "content/caption_frames_svg.h"
#include "content/quick_png.h"
#include "content/svg_renderer.h"
#include "media/caption_frames_hook.h"

namespace vantrel::content {

namespace {

namespace fs = std::filesystem;

// 0, the duration and every caption's start and end (cut at the duration),
// ascending, with values closer than 0.0001 to the last one kept dropped.
Result<std::vector<double>> interval_boundaries(const Json& captions, double duration) {
    // For captions 1 to 3 and 2 to 5 in a timeline of 4 seconds the values 0, 4, 1, 3, 2, 4 become
    // the boundaries 0, 1, 2, 3, 4. A start or end that cannot be read as a number fails the
    // render here, although caption_covers_time would count it as 0.
    std::vector<double> values{0.0, duration};
    for (const Json& caption : captions) {
        values.push_back(std::min(TRY(get_number_field(caption, "start")), duration));
        values.push_back(std::min(TRY(get_number_field(caption, "end")), duration));
    }
    // A total order even if a NaN slips in, which plain < would not give and std::sort requires.
    std::ranges::sort(values, [](double a, double b) { return std::strong_order(a, b) < 0; });
    std::vector<double> kept;
    for (const double value : values)
        if (kept.empty() || !(value - kept.back() < 0.0001)) kept.push_back(value);
    return kept;
}

// Keeps the array order, on which both the frame key and the order of the drawn lines depend. The
// pointers are good only while the captions live.
std::vector<const Json*> captions_visible_at(const Json& captions, double t) {
    std::vector<const Json*> visible;
    for (const Json& caption : captions)
        if (caption_covers_time(caption, t)) visible.push_back(&caption);
    return visible;
}

// Captions are set in the system's fonts.
Result<void> draw_caption_frame(const std::string& svg, const CaptionLayout& layout, const fs::path& file) {
    const FontSet system_fonts;
    const SvgTree tree = TRY(parse_svg(svg, system_fonts));
    Canvas canvas = TRY(create_canvas(canvas_side(layout.width), canvas_side(layout.height), "字幕画布过大"));
    TRY(draw_svg(tree, canvas, system_fonts));
    // FFmpeg reads the frame once and the folder is deleted after the run.
    const std::string png = TRY(encode_png_quickly(canvas));
    return write_bytes_atomically(file, png, sibling_temp_path(file, new_uuid_v4() + ".tmp"), 0644);
}

// At 1000 frames a second one frame lasts a millisecond, so the closing entry, which has no
// duration, adds next to nothing. The names are generated here and hold no quote that would need
// escaping.
std::string list_entry(const std::string& file) { return "file '" + file + "'\noption framerate 1000\n"; }

}  // namespace

bool caption_covers_time(const Json& caption, double t) {
    return number_member_or_zero(caption, "start") <= t && number_member_or_zero(caption, "end") > t;
}

Result<std::optional<fs::path>> render_caption_frames(const Json& timeline, const fs::path& directory) {
    const Json* captions = json_member(timeline, "captions");
    if (!captions || !captions->is_array() || captions->empty()) return std::optional<fs::path>();
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) return Error(error.message());

    const double duration = compute_timeline_duration(timeline);
    const std::vector<double> boundaries = TRY(interval_boundaries(*captions, duration));
    const double width = TRY(get_number_field(timeline, "width"));
    const double height = TRY(get_number_field(timeline, "height"));
    const CaptionLayout layout = caption_layout(width, height);

    std::map<std::string, std::string> files_by_key;
    std::string list = "ffconcat version 1.0\n";
    std::string last_file;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        // Looked up inside the interval: where nearly equal boundaries were
        // merged, its start may lie just before a caption's own start.
        const double inside = boundaries[i] + (boundaries[i + 1] - boundaries[i]) / 2;
        // May be empty: a gap between captions still needs a picture, or later captions would move
        // forward in time. All such gaps share one blank file under the empty key.
        const std::vector<const Json*> visible = captions_visible_at(*captions, inside);
        std::string key = caption_frame_key(visible);
        auto found = files_by_key.find(key);
        if (found == files_by_key.end()) {
            // Numbered by the pictures made so far, not by interval, so the names run on from
            // caption-0.png without holes.
            const std::string file = "caption-" + std::to_string(files_by_key.size()) + ".png";
            TRY(draw_caption_frame(caption_frame_svg(visible, layout), layout, directory / file));
            found = files_by_key.emplace(std::move(key), file).first;
        }
        last_file = found->second;
        list += list_entry(last_file) + fmt::format("duration {:.6f}\n", boundaries[i + 1] - boundaries[i]);
    }
    // Reached when the boundaries leave no interval, for example with a duration of 0, where
    // starts and ends all collapse to 0.
    if (files_by_key.empty()) return Error("字幕时间为空");
    // The demuxer shows the closing file, which has no duration, for one frame.
    list += list_entry(last_file);

    const fs::path list_path = directory / "captions.ffconcat";
    TRY(write_bytes_atomically(list_path, list, sibling_temp_path(list_path, new_uuid_v4() + ".tmp"), 0644));
    return std::optional<fs::path>(list_path);
}

void register_caption_renderer() { media::set_caption_frame_renderer(render_caption_frames); }

}  // namespace vantrel::content
