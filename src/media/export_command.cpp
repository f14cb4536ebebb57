#include "media/export_command.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/number_text.h"
#include "base/timeline_clips.h"
#include "media/export_picture_runs.h"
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

// What the graph draws of one visual clip, read before anything is written.
struct ClipPicture {
    std::size_t input = 0;
    // From "[i:v]" up to the fades and the shift to its place on the
    // timeline, without the pixel format.
    std::string trimmed_scaled;
    std::string fades;
    std::string shift;
    std::string placement;
    double at = 0;
    double dur = 0;
    ClipFrames frames;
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

// A whole number of frames, as far as the arithmetic can tell.
bool on_frame_grid(double seconds, double fps) {
    const double frames = seconds * fps;
    return std::abs(frames - std::round(frames)) < 1e-6;
}

// A video (opaque: its alpha, if any, is not kept by the decoders used here)
// whose picture scales to exactly the canvas, centred, without fades, from
// media that lasts to the clip's end.
bool fills_canvas(const Json& timeline, const Json& asset, const Json& clip, std::uint64_t w, std::uint64_t h,
                  double x, double y, double out) {
    if (!string_member_equals(asset, "kind", "video") || store::is_animation_asset(asset)) return false;
    // Frames of the canvas's rate that start and end on its frames are
    // shown one for one; any other timing is left to the overlay's choice.
    const double fps = number_member_or_zero(timeline, "fps");
    const double at = number_member_or_zero(clip, "at");
    const double dur = number_member_or_zero(clip, "out") - number_member_or_zero(clip, "in");
    if (number_member_or_zero(asset, "fps") != fps || !on_frame_grid(at, fps) || !on_frame_grid(dur, fps))
        return false;
    const double width = number_member_or_zero(timeline, "width");
    const double height = number_member_or_zero(timeline, "height");
    const double source_width = number_member_or_zero(asset, "width");
    const double source_height = number_member_or_zero(asset, "height");
    return static_cast<double>(w) == width && static_cast<double>(h) == height && x == 0 && y == 0 &&
           !(number_member_or_zero(clip, "fadeIn") > 0) && !(number_member_or_zero(clip, "fadeOut") > 0) &&
           source_width > 0 && source_width * height == source_height * width &&
           number_member_or_zero(asset, "duration") >= out;
}


// Reads what the graph needs of one visual clip: `width`, `scale`, `height`,
// `scale`, then `x` and `y`.
Result<ClipPicture> read_clip_picture(const Json& timeline, const Json& asset, const Json& clip, std::size_t i,
                                      double at, double dur, double out, double fps) {
    const double width = TRY(get_number_field(timeline, "width"));
    const double width_scale = TRY(get_number_field(clip, "scale"));
    const double height = TRY(get_number_field(timeline, "height"));
    const double height_scale = TRY(get_number_field(clip, "scale"));
    const std::uint64_t w = scaled_even_size(width, width_scale);
    const std::uint64_t h = scaled_even_size(height, height_scale);

    ClipPicture picture{.input = i, .at = at, .dur = dur};
    const double fade_in = number_member_or_zero(clip, "fadeIn");
    const double fade_out = number_member_or_zero(clip, "fadeOut");
    if (fade_in > 0) picture.fades += ",fade=t=in:st=0:d=" + f64_to_string(fade_in) + ":alpha=1";
    if (fade_out > 0)
        picture.fades +=
            ",fade=t=out:st=" + f64_to_string(dur - fade_out) + ":d=" + f64_to_string(fade_out) + ":alpha=1";
    picture.trimmed_scaled = "[" + std::to_string(i) + ":v]trim=duration=" + f64_to_string(dur) +
                             ",setpts=PTS-STARTPTS,scale=" + std::to_string(w) + ":" + std::to_string(h) +
                             ":force_original_aspect_ratio=decrease,setsar=1";
    picture.shift = ",setpts=PTS+" + f64_to_string(at) + "/TB";

    const double x = TRY(get_number_field(clip, "x"));
    const double y = TRY(get_number_field(clip, "y"));
    picture.placement = "x='(W-w)/2+W*" + f64_to_string(x) + "':y='(H-h)/2+H*" + f64_to_string(y) + "'";
    picture.frames = {.first = first_frame_at(at, fps),
                      .end = first_frame_at(at + dur, fps),
                      .fills_canvas = fills_canvas(timeline, asset, clip, w, h, x, y, out)};
    return picture;
}

// The sound of a clip whose asset has audio, on a track that is not muted.
Result<std::optional<std::string>> read_clip_sound(const Json& clip, const Json& asset, const Json& track,
                                                   std::size_t i, double at, double dur) {
    if (!is_true_member(asset, "hasAudio") || is_true_member(track, "muted")) return std::optional<std::string>();
    const double gain = TRY(get_number_field(clip, "gain"));
    if (!(gain > 0)) return std::optional<std::string>();
    const std::string index = std::to_string(i);
    const auto delay_ms = static_cast<std::int64_t>(std::round(at * 1000));
    return std::optional<std::string>("[" + index + ":a]atrim=duration=" + f64_to_string(dur) +
                                      ",asetpts=PTS-STARTPTS,aresample=48000,volume=" + f64_to_string(gain) +
                                      ",adelay=" + std::to_string(delay_ms) + ":all=1[a" + index + "]");
}

void append_sound(GraphState& graph, const std::optional<std::string>& sound, std::size_t i) {
    if (!sound) return;
    graph.chains.push_back(*sound);
    graph.audio_labels += "[a" + std::to_string(i) + "]";
    ++graph.audio_count;
}

// Every clip placed over one black canvas as long as the timeline, each
// shown from `at` up to, not including, `at` + dur. The picture stays in YUV
// with alpha from decoder to encoder: the overlays blend in it and the
// encoder takes 4:2:0, so a round trip through RGB would only cost time and
// precision. Transparent images keep their alpha through scale and the
// conversion.
void draw_on_one_canvas(GraphState& graph, const std::vector<ClipPicture>& pictures,
                        const std::vector<std::optional<std::string>>& sounds, const std::string& canvas,
                        const std::string& duration_text) {
    graph.chains.push_back(canvas + ":d=" + duration_text + ",format=yuva420p[base]");
    graph.chains.push_back("anullsrc=r=48000:cl=stereo,atrim=duration=" + duration_text + "[silent]");
    std::size_t next_picture = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (next_picture < pictures.size() && pictures[next_picture].input == i) {
            const ClipPicture& picture = pictures[next_picture++];
            const std::string index = std::to_string(i);
            graph.chains.push_back(picture.trimmed_scaled + ",format=yuva420p" + picture.fades + picture.shift +
                                   "[v" + index + "]");
            graph.chains.push_back("[" + graph.picture + "][v" + index + "]overlay=" + picture.placement +
                                   ":enable='gte(t," + f64_to_string(picture.at) + ")*lt(t," +
                                   f64_to_string(picture.at + picture.dur) + ")':eof_action=pass:repeatlast=0[o" +
                                   index + "]");
            graph.picture = "o" + index;
        }
        append_sound(graph, sounds[i], i);
    }
}

bool overlaps(const ClipFrames& clip, const PictureRun& run) { return clip.first < run.end && clip.end > run.first; }

// Whether a clip's frames are read in a run: the clip of a run it fills
// alone, else every clip from the run's base up (those under it are hidden).
bool shown_in(const ClipPicture& picture, std::size_t clip, const PictureRun& run) {
    if (run.only_clip) return *run.only_clip == clip;
    return overlaps(picture.frames, run) && (!run.base_clip || clip >= *run.base_clip);
}

// A filling clip's frames put on the canvas's frame times: frames
// [first, end) of a run, as the canvas would number them.
std::string on_canvas_frames(const std::string& branch, const std::string& fps_text, const PictureRun& run) {
    return "[" + branch + "]fps=" + fps_text + ",trim=start_pts=" + std::to_string(run.first) +
           ":end_pts=" + std::to_string(run.end);
}

// The picture as stretches joined in time. A stretch that one clip fills is
// that clip's own frames, put on the canvas's frame times. Every other
// stretch is the single canvas's drawing cut to that stretch: the canvas
// (or the filling clip under the others, which hides it) from the
// stretch's first frame, the clips shown over it placed exactly as on the
// single canvas, then its times made to start at 0.
void draw_in_runs(GraphState& graph, const std::vector<ClipPicture>& pictures,
                  const std::vector<std::optional<std::string>>& sounds, const std::vector<PictureRun>& runs,
                  const std::string& canvas, const std::string& fps_text, const std::string& duration_text) {
    graph.chains.push_back("anullsrc=r=48000:cl=stereo,atrim=duration=" + duration_text + "[silent]");
    // The label each (clip, run) pair reads its frames from.
    std::vector<std::vector<std::string>> branch(pictures.size(), std::vector<std::string>(runs.size()));
    std::size_t next_picture = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (next_picture < pictures.size() && pictures[next_picture].input == i) {
            const std::size_t c = next_picture++;
            const ClipPicture& picture = pictures[c];
            std::vector<std::size_t> uses;
            bool composited = false;
            for (std::size_t r = 0; r < runs.size(); ++r) {
                if (!shown_in(picture, c, runs[r])) continue;
                uses.push_back(r);
                composited = composited || !runs[r].only_clip;
            }
            if (!uses.empty()) {
                const std::string index = std::to_string(i);
                std::string chain = picture.trimmed_scaled + (composited ? ",format=yuva420p" : ",format=yuv420p") +
                                    picture.fades + picture.shift;
                if (uses.size() > 1) chain += ",split=" + std::to_string(uses.size());
                for (const std::size_t r : uses) {
                    branch[c][r] = "v" + index + "r" + std::to_string(r);
                    chain += "[" + branch[c][r] + "]";
                }
                graph.chains.push_back(std::move(chain));
            }
        }
        append_sound(graph, sounds[i], i);
    }

    std::string joined;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const PictureRun& run = runs[r];
        const std::string label = "p" + std::to_string(r);
        joined += "[" + label + "]";
        if (run.only_clip) {
            const std::size_t c = *run.only_clip;
            const bool shared = pictures[c].frames.first < run.first || pictures[c].frames.end > run.end;
            graph.chains.push_back(on_canvas_frames(branch[c][r], fps_text, run) + ",setpts=PTS-STARTPTS" +
                                   (shared ? ",format=yuv420p" : "") + "[" + label + "]");
            continue;
        }
        std::string below = "base" + std::to_string(r);
        if (run.base_clip)
            graph.chains.push_back(on_canvas_frames(branch[*run.base_clip][r], fps_text, run) + "[" + below + "]");
        else
            graph.chains.push_back(canvas + ",trim=start_frame=" + std::to_string(run.first) +
                                   ":end_frame=" + std::to_string(run.end) + ",format=yuva420p[" + below + "]");
        for (std::size_t c = 0; c < pictures.size(); ++c) {
            if (branch[c][r].empty() || c == run.base_clip) continue;
            const ClipPicture& picture = pictures[c];
            const std::string over = "o" + std::to_string(picture.input) + "r" + std::to_string(r);
            graph.chains.push_back("[" + below + "][" + branch[c][r] + "]overlay=" + picture.placement +
                                   ":enable='gte(t," + f64_to_string(picture.at) + ")*lt(t," +
                                   f64_to_string(picture.at + picture.dur) + ")':eof_action=pass:repeatlast=0[" +
                                   over + "]");
            below = over;
        }
        graph.chains.push_back("[" + below + "]format=yuv420p,setpts=PTS-STARTPTS[" + label + "]");
    }
    if (runs.size() == 1) {
        graph.picture = "p0";
        return;
    }
    graph.chains.push_back(joined + "concat=n=" + std::to_string(runs.size()) + ":v=1:a=0[joined]");
    graph.picture = "joined";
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
                                                      const std::optional<std::filesystem::path>& caption_concat,
                                                      CanvasUse canvas_use) {
    const Json& timeline = member_or_null(document, "timeline");
    TRY(store::validate_timeline(timeline, member_or_null(document, "assets")));
    const double duration = compute_timeline_duration(timeline);
    if (!(duration > 0)) return Error("时间轴为空");
    const Json* tracks = TRY(require_array_field(timeline, "tracks"));
    const Json* clips = TRY(require_array_field(timeline, "clips"));
    const std::vector<const Json*> selected = select_visible_clips(*tracks, *clips);

    const std::string fps_text = json_value_to_string(member_or_null(timeline, "fps"));
    const std::string duration_text = f64_to_string(duration);
    const double fps = number_member_or_zero(timeline, "fps");
    std::vector<std::string> args = {"-v", "error", "-filter_complex_threads", "1"};
    std::vector<ClipPicture> pictures;
    std::vector<std::optional<std::string>> sounds;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const Json& clip = *selected[i];
        const std::string_view asset_id = TRY(require_string_field(clip, "assetId"));
        const Json& asset = *TRY(store::find_project_asset(document, asset_id));
        const double out = TRY(get_number_field(clip, "out"));
        const double in = TRY(get_number_field(clip, "in"));
        const double at = TRY(get_number_field(clip, "at"));
        const double dur = out - in;
        TRY(append_clip_input(args, timeline, asset, in, dur));
        if (!string_member_equals(asset, "kind", "audio"))
            pictures.push_back(TRY(read_clip_picture(timeline, asset, clip, i, at, dur, out, fps)));
        sounds.push_back(TRY(read_clip_sound(clip, asset, track_of_clip(*tracks, clip), i, at, dur)));
    }

    const std::string canvas = "color=c=black:s=" + json_value_to_string(member_or_null(timeline, "width")) + "x" +
                               json_value_to_string(member_or_null(timeline, "height")) + ":r=" + fps_text;
    std::vector<ClipFrames> frames;
    for (const ClipPicture& picture : pictures) frames.push_back(picture.frames);
    const std::vector<PictureRun> runs =
        canvas_use == CanvasUse::everywhere ? std::vector<PictureRun>{}
                                            : plan_picture_runs(frames, first_frame_at(duration, fps));
    GraphState graph;
    if (runs.empty() || (runs.size() == 1 && !runs.front().only_clip && !runs.front().base_clip))
        draw_on_one_canvas(graph, pictures, sounds, canvas, duration_text);
    else
        draw_in_runs(graph, pictures, sounds, runs, canvas, fps_text, duration_text);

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
