/*
 * Pins down, as text, the FFmpeg command line that an export runs. The tests take a project
 * document, alter it, hand it to build_export_command and compare what comes back: the full
 * argument list, the filter graph alone, a few pieces of the graph, or the error message. The
 * tests start no FFmpeg themselves, so the paths in the documents are only strings to be found
 * again in the result. Two ways of making the picture recur: a clip that fills the canvas passes
 * straight through, while other content is laid over a black canvas. Labels in the graph end in
 * the input number, so they also show the order in which clips were taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "media/export_command.h"
#include "tests/support/store/project_documents.h"

namespace vantrel::media {
namespace {

using namespace testing;
using Args = std::vector<std::string>;

// The separator goes in front of a part only once there is text, so {"a", "b"} with ";" gives
// "a;b". In the expected graphs, literals that stand side by side without a comma form one part; a
// comma put between them would add a ";" in the middle of a filter chain.
std::string join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// The graph is the argument right after its flag, hence the step of one from the flag's position.
// at() throws if the flag is the last argument.
std::string graph_of(const Args& args) { return args.at(*find_filter_complex_arg(args) + 1); }

// A clip that fills the canvas is its own frames: no canvas, no overlay.
TEST(ExportCommand, OneFillingVideoClipGivesItsOwnFrames) {
    const Json document = testing::current_project_document();
    // The clip lasts 5 s at 30 fps. After fps=30 one tick of time is one frame, so end_pts=150 is
    // 5 × 30. The pixel format is yuv420p without alpha because nothing lies under the clip. The
    // silent source runs for the whole length and is mixed in, so there is an audio output even
    // when no clip has sound.
    const std::string graph = join(
        {"anullsrc=r=48000:cl=stereo,atrim=duration=5[silent]",
         "[0:v]trim=duration=5,setpts=PTS-STARTPTS,scale=1920:1080:force_original_aspect_ratio=decrease,setsar=1,"
         "format=yuv420p,setpts=PTS+0/TB[v0r0]",
         "[0:a]atrim=duration=5,asetpts=PTS-STARTPTS,aresample=48000,volume=1,adelay=0:all=1[a0]",
         "[v0r0]fps=30,trim=start_pts=0:end_pts=150,setpts=PTS-STARTPTS[p0]",
         "[silent][a0]amix=inputs=2:duration=longest:normalize=0,atrim=duration=5[audio]"},
        ";");
    // The whole list is compared because position carries meaning in FFmpeg: "-ss" and "-t" before
    // "-i" cut the input, while the second "-t", after the maps, limits the output file.
    const Args expected = {"-v", "error", "-filter_complex_threads", "1", "-ss", "0", "-t", "5", "-i",
                           "/media/source.mp4", "-filter_complex", graph, "-map", "[p0]", "-map", "[audio]",
                           "-c:v", "libx264", "-b:v", "6M", "-pix_fmt", "yuv420p", "-r", "30", "-c:a", "aac",
                           "-ar", "48000", "-t", "5", "-movflags", "+faststart", "-progress", "pipe:1",
                           "-nostats", "-y", "/out/a.mp4"};
    EXPECT_EQ(MUST(build_export_command(document, "libx264", "/out/a.mp4", std::nullopt)), expected);
}

// Takes the same document as the test before it, but CanvasUse::everywhere forces the route over
// the canvas even though the clip would fill it. The clip then gets yuva420p, and its overlay is
// enabled from 0 up to but not including 5 s.
TEST(ExportCommand, OneCanvasDrawingGivesTheDocumentedGraph) {
    const Json document = testing::current_project_document();
    const std::string graph = join(
        {"color=c=black:s=1920x1080:r=30:d=5,format=yuva420p[base]",
         "anullsrc=r=48000:cl=stereo,atrim=duration=5[silent]",
         "[0:v]trim=duration=5,setpts=PTS-STARTPTS,scale=1920:1080:force_original_aspect_ratio=decrease,setsar=1,"
         "format=yuva420p,setpts=PTS+0/TB[v0]",
         "[base][v0]overlay=x='(W-w)/2+W*0':y='(H-h)/2+H*0':enable='gte(t,0)*lt(t,5)':eof_action=pass:"
         "repeatlast=0[o0]",
         "[0:a]atrim=duration=5,asetpts=PTS-STARTPTS,aresample=48000,volume=1,adelay=0:all=1[a0]",
         "[silent][a0]amix=inputs=2:duration=longest:normalize=0,atrim=duration=5[audio]"},
        ";");
    const Args args =
        MUST(build_export_command(document, "libx264", "/out/a.mp4", std::nullopt, CanvasUse::everywhere));
    EXPECT_EQ(graph_of(args), graph);
    // Without captions the last overlay is the finished picture, so its label is the one mapped.
    EXPECT_EQ(args.at(*position_of_map_arg(args) + 1), "[o0]");
}

// Two filling clips with a gap and a smaller picture between them: the gap
// is a canvas of its own, and the stretches are joined in time.
TEST(ExportCommand, StretchesAroundAGapAreJoinedInTime) {
    Json document = testing::current_project_document();
    Json& timeline = document["timeline"];
    // Ending the first clip at 2 s while the next starts at 2.5 s opens the gap.
    timeline["clips"][0]["out"] = 2.0;
    // The last three numbers are the place on the timeline and the in and out points in the
    // source. This clip shows source seconds 2 to 3 from 2.5 s to 3.5 s, exactly where c3 begins.
    Json small = clip("c2", "source", "v1", 2.5, 2.0, 3.0);
    small["scale"] = 0.5;
    timeline["clips"].push_back(small);
    timeline["clips"].push_back(clip("c3", "source", "v1", 3.5, 3.0, 4.0));
    // The stretches are cut on frame numbers at 30 fps: 0 to 60 is the first clip, 60 to 105 the
    // gap together with the small picture (3.5 × 30 = 105), and 105 to 135 the last clip. Each
    // stretch ends on the frame where the next begins, so joining them neither drops nor repeats a
    // frame. Sound is not cut into stretches: the clips are delayed by 2500 and 3500 ms and mixed
    // over silence of 4.5 s.
    const std::string graph = join(
        {"anullsrc=r=48000:cl=stereo,atrim=duration=4.5[silent]",
         "[0:v]trim=duration=2,setpts=PTS-STARTPTS,scale=1920:1080:force_original_aspect_ratio=decrease,setsar=1,"
         "format=yuv420p,setpts=PTS+0/TB[v0r0]",
         "[0:a]atrim=duration=2,asetpts=PTS-STARTPTS,aresample=48000,volume=1,adelay=0:all=1[a0]",
         "[1:v]trim=duration=1,setpts=PTS-STARTPTS,scale=960:540:force_original_aspect_ratio=decrease,setsar=1,"
         "format=yuva420p,setpts=PTS+2.5/TB[v1r1]",
         "[1:a]atrim=duration=1,asetpts=PTS-STARTPTS,aresample=48000,volume=1,adelay=2500:all=1[a1]",
         "[2:v]trim=duration=1,setpts=PTS-STARTPTS,scale=1920:1080:force_original_aspect_ratio=decrease,setsar=1,"
         "format=yuv420p,setpts=PTS+3.5/TB[v2r2]",
         "[2:a]atrim=duration=1,asetpts=PTS-STARTPTS,aresample=48000,volume=1,adelay=3500:all=1[a2]",
         "[v0r0]fps=30,trim=start_pts=0:end_pts=60,setpts=PTS-STARTPTS[p0]",
         "color=c=black:s=1920x1080:r=30,trim=start_frame=60:end_frame=105,format=yuva420p[base1]",
         "[base1][v1r1]overlay=x='(W-w)/2+W*0':y='(H-h)/2+H*0':enable='gte(t,2.5)*lt(t,3.5)':eof_action=pass:"
         "repeatlast=0[o1r1]",
         "[o1r1]format=yuv420p,setpts=PTS-STARTPTS[p1]",
         "[v2r2]fps=30,trim=start_pts=105:end_pts=135,setpts=PTS-STARTPTS[p2]",
         "[p0][p1][p2]concat=n=3:v=1:a=0[joined]",
         "[silent][a0][a1][a2]amix=inputs=4:duration=longest:normalize=0,atrim=duration=4.5[audio]"},
        ";");
    const Args args = MUST(build_export_command(document, "libx264", "/out/a.mp4", std::nullopt));
    EXPECT_EQ(graph_of(args), graph);
    EXPECT_EQ(args.at(*position_of_map_arg(args) + 1), "[joined]");
}

// An image, an animation and a sound on three tracks (listed in reverse in
// `clips`), captions, and the encoder that needs "-allow_sw".
TEST(ExportCommand, LayeredTimelineWithCaptionsGivesTheFullList) {
    Json document = empty_document();
    Json& timeline = document["timeline"];
    timeline["width"] = 1280u;
    timeline["height"] = 720u;
    timeline["fps"] = 25u;
    // The order of this array is the stacking order: v1 lies below v2.
    timeline["tracks"] = Json::array({track("v1", "video"), track("v2", "video"), track("a1", "audio")});
    document["assets"] = Json::array({image_asset("still", "/media/still.png"),
                                      animation_asset("intro", "/frames/intro", 30.0, 10.0, 300u),
                                      audio_asset("music", "/media/music.wav")});
    // The still lasts 4 s, so its fade out of 1 s has to start at 3 s, counted from the clip's own
    // start. The fades come before the final setpts in the graph, while the clip's time still
    // begins at 0.
    Json still = clip("c1", "still", "v1", 0.0, 0.0, 4.0);
    still["scale"] = 0.5;
    // Offsets are fractions of the canvas, measured from the centred position: 0.25 of 1280 moves
    // the picture 320 pixels right, and -0.1 of 720 moves it 72 pixels up.
    still["x"] = 0.25;
    still["y"] = -0.1;
    still["fadeIn"] = 0.5;
    still["fadeOut"] = 1u;
    // Four seconds of music from 0.5 s end at 4.5 s. That is later than the still (4 s) and the
    // animation (1 + 1.5 = 2.5 s), so the sound sets the length of the canvas, the silence and the
    // output.
    Json music = clip("c3", "music", "a1", 0.5, 1.0, 5.0);
    music["gain"] = 0.8;
    // The clips are stored top track first, yet the inputs must be numbered by track: still 0,
    // animation 1, music 2. The captions list follows as input 3.
    timeline["clips"] = Json::array({music, clip("c2", "intro", "v2", 1.0, 2.0, 3.5), still});

    // Captions are laid over the result of the last clip overlay, so they cover both pictures.
    // Their overlay has no enable window, as the timing comes from the captions list itself.
    const std::string graph = join(
        {"color=c=black:s=1280x720:r=25:d=4.5,format=yuva420p[base]",
         "anullsrc=r=48000:cl=stereo,atrim=duration=4.5[silent]",
         "[0:v]trim=duration=4,setpts=PTS-STARTPTS,scale=640:360:force_original_aspect_ratio=decrease,setsar=1,"
         "format=yuva420p,fade=t=in:st=0:d=0.5:alpha=1,fade=t=out:st=3:d=1:alpha=1,setpts=PTS+0/TB[v0]",
         "[base][v0]overlay=x='(W-w)/2+W*0.25':y='(H-h)/2+H*-0.1':enable='gte(t,0)*lt(t,4)':eof_action=pass:"
         "repeatlast=0[o0]",
         "[1:v]trim=duration=1.5,setpts=PTS-STARTPTS,scale=1280:720:force_original_aspect_ratio=decrease,setsar=1,"
         "format=yuva420p,setpts=PTS+1/TB[v1]",
         "[o0][v1]overlay=x='(W-w)/2+W*0':y='(H-h)/2+H*0':enable='gte(t,1)*lt(t,2.5)':eof_action=pass:"
         "repeatlast=0[o1]",
         "[2:a]atrim=duration=4,asetpts=PTS-STARTPTS,aresample=48000,volume=0.8,adelay=500:all=1[a2]",
         "[o1][3:v]overlay=eof_action=pass:repeatlast=0[captioned]",
         "[silent][a2]amix=inputs=2:duration=longest:normalize=0,atrim=duration=4.5[audio]"},
        ";");
    // The three kinds of input are cut differently. A still is looped at the timeline's 25 fps; an
    // animation is a numbered picture series that keeps its own rate and skips its first 2 s with
    // a start number of 2 × 30 = 60; sound is sought with "-ss". The captions list needs "-safe 0"
    // because FFmpeg's concat reader otherwise turns down absolute paths.
    const Args expected = {"-v", "error", "-filter_complex_threads", "1",
                           "-loop", "1", "-framerate", "25", "-t", "4", "-i", "/media/still.png",
                           "-framerate", "30.0", "-start_number", "60", "-t", "1.5", "-i",
                           "/frames/intro/frame-%06d.png",
                           "-ss", "1", "-t", "4", "-i", "/media/music.wav",
                           "-f", "concat", "-safe", "0", "-i", "/tmp/cap/captions.ffconcat",
                           "-allow_sw", "1",
                           "-filter_complex", graph, "-map", "[captioned]", "-map", "[audio]",
                           "-c:v", "h264_videotoolbox", "-b:v", "6M", "-pix_fmt", "yuv420p", "-r", "25",
                           "-c:a", "aac", "-ar", "48000", "-t", "4.5", "-movflags", "+faststart",
                           "-progress", "pipe:1", "-nostats", "-y", "/out/b.mp4"};
    EXPECT_EQ(MUST(build_export_command(document, "h264_videotoolbox", "/out/b.mp4",
                                        std::filesystem::path("/tmp/cap/captions.ffconcat"))),
              expected);
}

// One alteration of the default document and the pieces of text that the graph must or must not
// contain. The pieces are plain substrings, so the rest of the graph may change without breaking a
// case, and an empty list checks nothing.
struct GraphCase {
    const char* name;
    std::function<void(Json& document)> change;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST(ExportCommand, GraphDetails) {
    // The height is fixed at 16 so that a case only has to choose the width that makes the
    // rounding show.
    const auto on_canvas = [](Json& document, unsigned width) {
        document["timeline"]["width"] = width;
        document["timeline"]["height"] = 16u;
    };
    // Worked numbers for the cases. 16 × 0.05 is 0.8, raised to 2. 1922 × 0.5 is 961, made 960,
    // since yuv420p needs even sides. A 1920 × 1440 picture fits into 1920 × 1080 only with bars
    // at the sides, so it needs the canvas. A fade out of 1.5 s in a clip of 5 s starts at 3.5. A
    // start of 1.0625 s is 1062.5 ms, so the sound is delayed by 1063 ms while the picture keeps
    // the exact time.
    const GraphCase cases[] = {
        {"smallest scale on a 16 pixel canvas is 2 wide",
         [&](Json& d) { on_canvas(d, 16u); d["timeline"]["clips"][0]["scale"] = 0.05; },
         {"scale=2:2:"}, {}},
        {"odd rounded size is made even",
         [&](Json& d) { on_canvas(d, 1922u); d["timeline"]["clips"][0]["scale"] = 0.5; },
         {"scale=960:8:"}, {}},
        {"zero fades add no fade",
         [](Json& d) { d["timeline"]["clips"][0]["fadeIn"] = 0u; d["timeline"]["clips"][0]["fadeOut"] = 0.0; },
         {"format=yuv420p,setpts=PTS+0/TB[v0r0]"}, {",fade"}},
        {"a clip of another shape is placed on the canvas",
         [](Json& d) { d["assets"][0]["height"] = 1440u; },
         {"color=c=black:s=1920x1080:r=30:d=5,format=yuva420p[base]", "[base][v0]overlay="}, {"concat"}},
        {"an off-centre clip is placed on the canvas",
         [](Json& d) { d["timeline"]["clips"][0]["x"] = 0.01; },
         {"[base][v0]overlay=x='(W-w)/2+W*0.01'"}, {"concat"}},
        {"fade out alone starts dur - fadeOut in",
         [](Json& d) { d["timeline"]["clips"][0]["fadeOut"] = 1.5; },
         {"format=yuva420p,fade=t=out:st=3.5:d=1.5:alpha=1,setpts"}, {"t=in"}},
        {"muted track is silent",
         [](Json& d) { d["timeline"]["tracks"][0]["muted"] = true; },
         {"[silent]amix=inputs=1:"}, {"[0:a]"}},
        {"asset without sound is silent",
         [](Json& d) { d["assets"][0]["hasAudio"] = false; },
         {"[silent]amix=inputs=1:"}, {"[0:a]"}},
        {"gain 0 is silent",
         [](Json& d) { d["timeline"]["clips"][0]["gain"] = 0u; },
         {"[silent]amix=inputs=1:"}, {"[0:a]"}},
        {"delay rounds the start to milliseconds",
         [](Json& d) { d["timeline"]["clips"][0]["at"] = 1.0625; },
         {"adelay=1063:all=1[a0]", "enable='gte(t,1.0625)*lt(t,6.0625)'"}, {}},
        {"a clip of another frame rate is placed on the canvas",
         [](Json& d) { d["assets"][0]["fps"] = 25.0; },
         {"[base][v0]overlay="}, {"concat"}},
        {"a later track covers an earlier one whatever its start",
         [](Json& d) {
             d["timeline"]["tracks"] = Json::array({track("v1", "video"), track("v2", "video"), track("a1", "audio")});
             d["assets"].push_back(video_asset("other"));
             // The clip on the upper track is both first in the array and first in time, so
             // sorting by either would draw it underneath. Only sorting by track makes the lower
             // clip input 0 and lays this one over it as [v1].
             Json top = clip("top", "other", "v2", 0.0, 0.0, 1.0);
             Json low = clip("low", "source", "v1", 3.0, 0.0, 1.0);
             // At half size neither clip fills the canvas, so both become overlays and the labels
             // show their order.
             top["scale"] = 0.5;
             low["scale"] = 0.5;
             d["timeline"]["clips"] = Json::array({top, low});
         },
         {"[0:v]trim=duration=1,setpts=PTS-STARTPTS,scale=960:540:force_original_aspect_ratio=decrease,setsar=1,"
          "format=yuva420p,setpts=PTS+3/TB[v0]",
          "[o0][v1]overlay=x='(W-w)/2+W*0':y='(H-h)/2+H*0':enable='gte(t,0)*lt(t,1)'"},
         {}},
    };
    for (const GraphCase& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // A fresh document for each case keeps one alteration from leaking into the next.
        Json document = testing::current_project_document();
        test_case.change(document);
        const Args args = MUST(build_export_command(document, "libx264", "/out/a.mp4", std::nullopt));
        const std::string graph = graph_of(args);
        for (const std::string& part : test_case.present) EXPECT_NE(graph.find(part), std::string::npos) << graph;
        for (const std::string& part : test_case.absent) EXPECT_EQ(graph.find(part), std::string::npos) << graph;
    }
}

// With no picture clip there is no overlay, so the bare canvas is mapped as the video and the file
// still has a picture stream.
TEST(ExportCommand, AudioOnlyTimelineMapsTheCanvas) {
    Json document = empty_document();
    document["assets"].push_back(audio_asset("voice", "/media/voice.wav"));
    document["timeline"]["clips"].push_back(clip("c1", "voice", "a1", 0.0, 0.0, 2.0));
    const Args args = MUST(build_export_command(document, "libx264", "/out/a.mp4", std::nullopt));
    EXPECT_EQ(args.at(*position_of_map_arg(args) + 1), "[base]");
    // The flag belongs to the h264_videotoolbox command above and must not appear for libx264.
    EXPECT_EQ(std::count(args.begin(), args.end(), "-allow_sw"), 0);
}

// The stored rate is handed on as it is written, while lengths drop needless decimals: 40 - 10 is
// printed as "30", not "30.0". The start frame is rounded down: 10 × 29.97 = 299.7 gives 299.
TEST(ExportCommand, AnimationFrameRateIsPrintedAsStoredWhileDurationsAreShortest) {
    Json document = empty_document();
    document["assets"].push_back(animation_asset("mg", "/frames/mg", 29.97, 40.0, 1199u));
    document["timeline"]["clips"].push_back(clip("c1", "mg", "v1", 0.0, 10.0, 40.0));
    const Args args = MUST(build_export_command(document, "libx264", "/out/a.mp4", std::nullopt));
    // The first four arguments are the general options, and the next eight are the whole of the
    // only input.
    const Args inputs(args.begin() + 4, args.begin() + 12);
    EXPECT_EQ(inputs, (Args{"-framerate", "29.97", "-start_number", "299", "-t", "30", "-i", "/frames/mg/frame-%06d.png"}));
    EXPECT_NE(graph_of(args).find(":d=30,format=yuva420p[base]"), std::string::npos);
}

// Each case breaks one thing in a document that otherwise exports, so the message can only come
// from that change. A frame rate of 30.0 is refused although its value is fine, because the
// timeline wants a whole number type. A disabled clip and a clip on a disabled track both count as
// an empty timeline.
TEST(ExportCommand, RefusalsInReadingOrder) {
    struct Case {
        const char* name;
        std::function<void(Json& document)> change;
        const char* message;
    } cases[] = {
        {"invalid timeline", [](Json& d) { d["timeline"]["fps"] = 30.0; }, "帧率无效"},
        {"every clip disabled", [](Json& d) { d["timeline"]["clips"][0]["enabled"] = false; }, "时间轴为空"},
        {"clip on a disabled track", [](Json& d) { d["timeline"]["tracks"][0]["enabled"] = false; }, "时间轴为空"},
        {"media asset without path", [](Json& d) { d["assets"][0].erase("path"); }, "缺少字段 path"},
        {"animation without fps",
         [](Json& d) {
             // The animation takes over the id "source", so the clip of the default document still
             // finds its asset and the refusal comes from the missing field.
             d["assets"][0] = animation_asset("source", "/frames/a", 30u, 10.0, 300u);
             d["assets"][0]["graphic"].erase("fps");
         },
         "无效数值 fps"},
        {"animation without frames folder",
         [](Json& d) {
             d["assets"][0] = animation_asset("source", "/frames/a", 30u, 10.0, 300u);
             d["assets"][0]["graphic"].erase("framesPath");
         },
         "缺少字段 framesPath"},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        Json document = testing::current_project_document();
        test_case.change(document);
        const auto result = build_export_command(document, "libx264", "/out/a.mp4", std::nullopt);
        // The message exists only on a failed result, so this check has to stop the test before
        // error() is read.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
    }
}

}  // namespace
}  // namespace vantrel::media
