#include "media/export_command.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/number_text.h"
#include "base/timeline_clips.h"
#include "store/asset_record.h"
#include "store/timeline_validation.h"

namespace vantrel::media {

namespace {

// round(canvas × scale), halves away from zero, at least 2, made even.
std::uint64_t scaled_even_size(double canvas, double scale) {
    const double rounded = std::max(std::round(canvas * scale), 2.0);
    // Validated canvases and scales stay far below this; the clamp keeps the
    // conversion defined for anything else.
    const double bounded = std::min(rounded, 1.0e15);
    return static_cast<std::uint64_t>(bounded) & ~std::uint64_t{1};
}

// The clips that render, in drawing order: by their track's position in
// `tracks`, clips of one track in array order.
std::vector<const Json*> select_visible_clips(const Json& tracks, const Json& clips) {
    std::vector<const Json*> selected;
    for (const Json& clip : clips)
        if (clip_track_enabled(tracks, clip)) selected.push_back(&clip);
    std::stable_sort(selected.begin(), selected.end(), [&](const Json* a, const Json* b) {
        return track_position_of_clip(tracks, *a) < track_position_of_clip(tracks, *b);
    });
    return selected;
}

const Json& track_of_clip(const Json& tracks, const Json& clip) {
    static const Json no_track;
    const std::size_t position = track_position_of_clip(tracks, clip);
    return position < tracks.size() ? tracks[position] : no_track;
}

struct GraphState {
    std::vector<std::string> chains;
    std::string picture = "base";
    std::string audio_labels = "[silent]";
    std::size_t audio_count = 1;
};

// The input arguments of one clip, by the kind of its asset.
Result<void> append_clip_input(std::vector<std::string>& args, const Json& timeline, const Json& asset, double in,
                               double dur) {
    const Json& graphic = member_or_null(asset, "graphic");
    if (string_member_equals(graphic, "engine", store::kAnimationEngine)) {
        const double fps = TRY(get_number_field(graphic, "fps"));
        const std::string_view frames = TRY(require_string_field(graphic, "framesPath"));
        const auto start_number = static_cast<std::int64_t>(std::floor(in * fps));
        args.insert(args.end(), {"-framerate", json_value_to_string(graphic["fps"]), "-start_number",
                                 std::to_string(start_number), "-t", f64_to_string(dur), "-i",
                                 (std::filesystem::path(frames) / "frame-%06d.png").string()});
        return {};
    }
    const std::string_view path = TRY(require_string_field(asset, "path"));
    if (string_member_equals(asset, "kind", "image"))
        args.insert(args.end(), {"-loop", "1", "-framerate", json_value_to_string(member_or_null(timeline, "fps"))});
    else
        args.insert(args.end(), {"-ss", f64_to_string(in)});
    args.insert(args.end(), {"-t", f64_to_string(dur), "-i", std::string(path)});
    return {};
}

// Trims, scales, fades and places one visual clip over the picture so far.
// The picture stays in YUV with alpha from decoder to encoder: the overlays
// blend in it and the encoder takes 4:2:0, so a round trip through RGB would
// only cost time and precision. Transparent images keep their alpha through
// scale and the conversion.
Result<void> append_clip_picture(GraphState& graph, const Json& timeline, const Json& clip, std::size_t i,
                                 double at, double dur) {
    const double width = TRY(get_number_field(timeline, "width"));
    const double width_scale = TRY(get_number_field(clip, "scale"));
    const double height = TRY(get_number_field(timeline, "height"));
    const double height_scale = TRY(get_number_field(clip, "scale"));
    const std::uint64_t w = scaled_even_size(width, width_scale);
    const std::uint64_t h = scaled_even_size(height, height_scale);

    std::string fades;
    const double fade_in = number_member_or_zero(clip, "fadeIn");
    const double fade_out = number_member_or_zero(clip, "fadeOut");
    if (fade_in > 0) fades += ",fade=t=in:st=0:d=" + f64_to_string(fade_in) + ":alpha=1";
    if (fade_out > 0)
        fades += ",fade=t=out:st=" + f64_to_string(dur - fade_out) + ":d=" + f64_to_string(fade_out) + ":alpha=1";

    const std::string index = std::to_string(i);
    graph.chains.push_back("[" + index + ":v]trim=duration=" + f64_to_string(dur) +
                           ",setpts=PTS-STARTPTS,scale=" + std::to_string(w) + ":" + std::to_string(h) +
                           ":force_original_aspect_ratio=decrease,setsar=1,format=yuva420p" + fades + ",setpts=PTS+" +
                           f64_to_string(at) + "/TB[v" + index + "]");

    const double x = TRY(get_number_field(clip, "x"));
    const double y = TRY(get_number_field(clip, "y"));
    graph.chains.push_back("[" + graph.picture + "][v" + index + "]overlay=x='(W-w)/2+W*" + f64_to_string(x) +
                           "':y='(H-h)/2+H*" + f64_to_string(y) + "':enable='gte(t," + f64_to_string(at) +
                           ")*lt(t," + f64_to_string(at + dur) + ")':eof_action=pass:repeatlast=0[o" + index + "]");
    graph.picture = "o" + index;
    return {};
}

// The sound of a clip whose asset has audio, on a track that is not muted.
Result<void> append_clip_sound(GraphState& graph, const Json& clip, const Json& asset, const Json& track,
                               std::size_t i, double at, double dur) {
    if (!is_true_member(asset, "hasAudio") || is_true_member(track, "muted")) return {};
    const double gain = TRY(get_number_field(clip, "gain"));
    if (!(gain > 0)) return {};
    const std::string index = std::to_string(i);
    const auto delay_ms = static_cast<std::int64_t>(std::round(at * 1000));
    graph.chains.push_back("[" + index + ":a]atrim=duration=" + f64_to_string(dur) +
                           ",asetpts=PTS-STARTPTS,aresample=48000,volume=" + f64_to_string(gain) +
                           ",adelay=" + std::to_string(delay_ms) + ":all=1[a" + index + "]");
    graph.audio_labels += "[a" + index + "]";
    ++graph.audio_count;
    return {};
}

std::string join_chains(const std::vector<std::string>& chains) {
    std::string graph;
    for (const std::string& chain : chains) {
        if (!graph.empty()) graph += ';';
        graph += chain;
    }
    return graph;
}

}  // namespace

Result<std::vector<std::string>> build_export_command(const Json& document, std::string_view encoder,
                                                      std::string_view output,
                                                      const std::optional<std::filesystem::path>& caption_concat) {
    const Json& timeline = member_or_null(document, "timeline");
    TRY(store::validate_timeline(timeline, member_or_null(document, "assets")));
    const double duration = compute_timeline_duration(timeline);
    if (!(duration > 0)) return Error("时间轴为空");
    const Json* tracks = TRY(require_array_field(timeline, "tracks"));
    const Json* clips = TRY(require_array_field(timeline, "clips"));
    const std::vector<const Json*> selected = select_visible_clips(*tracks, *clips);

    const std::string fps_text = json_value_to_string(member_or_null(timeline, "fps"));
    const std::string duration_text = f64_to_string(duration);
    std::vector<std::string> args = {"-v", "error", "-filter_complex_threads", "1"};
    GraphState graph;
    graph.chains.push_back("color=c=black:s=" + json_value_to_string(member_or_null(timeline, "width")) + "x" +
                           json_value_to_string(member_or_null(timeline, "height")) + ":r=" + fps_text +
                           ":d=" + duration_text + ",format=yuva420p[base]");
    graph.chains.push_back("anullsrc=r=48000:cl=stereo,atrim=duration=" + duration_text + "[silent]");

    for (std::size_t i = 0; i < selected.size(); ++i) {
        const Json& clip = *selected[i];
        const std::string_view asset_id = TRY(require_string_field(clip, "assetId"));
        const Json& asset = *TRY(store::find_project_asset(document, asset_id));
        const double out = TRY(get_number_field(clip, "out"));
        const double in = TRY(get_number_field(clip, "in"));
        const double at = TRY(get_number_field(clip, "at"));
        const double dur = out - in;
        TRY(append_clip_input(args, timeline, asset, in, dur));
        if (!string_member_equals(asset, "kind", "audio")) TRY(append_clip_picture(graph, timeline, clip, i, at, dur));
        TRY(append_clip_sound(graph, clip, asset, track_of_clip(*tracks, clip), i, at, dur));
    }

    if (caption_concat) {
        args.insert(args.end(), {"-f", "concat", "-safe", "0", "-i", path_display(*caption_concat)});
        graph.chains.push_back("[" + graph.picture + "][" + std::to_string(selected.size()) +
                               ":v]overlay=eof_action=pass:repeatlast=0[captioned]");
        graph.picture = "captioned";
    }
    graph.chains.push_back(graph.audio_labels + "amix=inputs=" + std::to_string(graph.audio_count) +
                           ":duration=longest:normalize=0,atrim=duration=" + duration_text + "[audio]");

    if (encoder == "h264_videotoolbox") args.insert(args.end(), {"-allow_sw", "1"});
    args.insert(args.end(), {"-filter_complex", join_chains(graph.chains), "-map", "[" + graph.picture + "]",
                             "-map", "[audio]", "-c:v", std::string(encoder), "-b:v", "6M", "-pix_fmt", "yuv420p",
                             "-r", fps_text, "-c:a", "aac", "-ar", "48000", "-t", duration_text, "-movflags",
                             "+faststart", "-progress", "pipe:1", "-nostats", "-y", std::string(output)});
    return args;
}

std::optional<std::size_t> find_filter_complex_arg(const std::vector<std::string>& args) {
    const auto found = std::find(args.begin(), args.end(), "-filter_complex");
    if (found == args.end()) return std::nullopt;
    return static_cast<std::size_t>(found - args.begin());
}

std::optional<std::size_t> position_of_map_arg(const std::vector<std::string>& args) {
    const auto found = std::find(args.begin(), args.end(), "-map");
    if (found == args.end()) return std::nullopt;
    return static_cast<std::size_t>(found - args.begin());
}

}  // namespace vantrel::media
