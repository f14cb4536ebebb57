/*
 * Checks how the captions of a timeline become a run of transparent pictures and a list that
 * FFmpeg plays in order. render_caption_frames cuts the timeline where captions start and end and
 * writes pictures and list; caption_covers_time tells whether a caption holds at a given time,
 * caption_frame_key gives a text for what a picture shows, and caption_frame_svg gives its
 * drawing. These are tested singly, by exact text, and together, by reading files back, measuring
 * pixels and running FFmpeg. The helpers build timelines and take results apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "base/process.h"
#include "base/runtime.h"
#include "content/caption_frames.h"
#include "content/caption_frames_svg.h"
#include "tests/support/media_probe.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::content {
namespace {

namespace fs = std::filesystem;
using testing::ffprobe_json;
using vantrel::testing::read_text;
using vantrel::testing::TempDir;
using namespace testing;

Json timed_caption(double start, double end, Json text) {
    // The id comes from the start alone, so two captions with the same start also share an id.
    return Json{{"id", "c" + f64_to_string(start)}, {"start", start}, {"end", end}, {"text", std::move(text)}};
}

// A `width` × `height` canvas whose one enabled clip lasts `duration`.
Json captioned_timeline(Json captions, double duration = 10.0, Json width = 1920u, Json height = 1080u) {
    // Width and height are Json values so that the failure tests can pass null, text or a negative
    // number. A duration of 0.0 gives a clip whose in and out are equal, leaving the timeline
    // without length.
    return Json{{"width", std::move(width)},
                {"height", std::move(height)},
                {"fps", 30u},
                {"tracks", Json::array({Json{{"id", "v1"}, {"kind", "video"}, {"enabled", true}}})},
                {"clips", Json::array({Json{{"id", "k1"}, {"assetId", "a"}, {"trackId", "v1"}, {"at", 0.0},
                                            {"in", 0.0}, {"out", duration}, {"enabled", true}}})},
                {"captions", std::move(captions)}};
}

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no fixed order, so the names are sorted before they
    // are compared.
    std::ranges::sort(names);
    return names;
}

// The text of each line of a caption picture, tags removed.
std::vector<std::string> line_texts(const std::string& svg) {
    // The search text ends in a space, so it matches opening text elements and neither tspan nor
    // closing tags. Characters between tags are copied as they stand: an escaped ampersand would
    // count as five bytes, so the length checks use text that needs no escaping.
    std::vector<std::string> lines;
    for (std::size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const std::size_t end = svg.find("</text>", at);
        std::string text;
        bool in_tag = true;
        for (std::size_t i = at; i < end; ++i) {
            if (svg[i] == '<') in_tag = true;
            else if (svg[i] == '>') in_tag = false;
            else if (!in_tag) text += svg[i];
        }
        lines.push_back(text);
    }
    return lines;
}

// The expected drawings share this opening for a 1920 × 1080 canvas. Comparison is byte for byte,
// so the order of attributes and the spacing belong to what is tested.
const std::string kSvgStart = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080" xml:space="preserve" xml:lang="zh-CN">)";
// y is passed as text because the printed digits of the computed double are compared, as in
// 1004.4000000000001. x is half the width of 1920.
std::string text_open(const std::string& y) {
    return R"(<text x="960" y=")" + y +
           R"(" text-anchor="middle" font-family="Arial, PingFang SC, Microsoft YaHei, sans-serif" font-size="39" fill="#ffffff" stroke="#151515" stroke-width="3.12" paint-order="stroke">)";
}

TEST(CaptionFrames, TwoOverlappingCaptionsGiveFourPicturesAndFiveIntervals) {
    TempDir dir;
    const fs::path folder = dir.path() / "nested" / "captions-job";
    // Captions from 1 to 3 and from 2 to 4 cut ten seconds at 1, 2, 3 and 4. The stretches show
    // nothing, the first, both, the second and nothing again. The two blank ones share
    // caption-0.png, so five intervals need four pictures. The list then names the last picture
    // once more, without a duration.
    const Json timeline = captioned_timeline(Json::array({timed_caption(1.0, 3.0, "第一句字幕"), timed_caption(2.0, 4.0, "Second")}));
    const auto list = MUST(render_caption_frames(timeline, folder));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, folder / "captions.ffconcat");
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"caption-0.png", "caption-1.png", "caption-2.png",
                                                          "caption-3.png", "captions.ffconcat"}));
    EXPECT_EQ(read_text(*list),
              "ffconcat version 1.0\n"
              "file 'caption-0.png'\noption framerate 1000\nduration 1.000000\n"
              "file 'caption-1.png'\noption framerate 1000\nduration 1.000000\n"
              "file 'caption-2.png'\noption framerate 1000\nduration 1.000000\n"
              "file 'caption-3.png'\noption framerate 1000\nduration 1.000000\n"
              "file 'caption-0.png'\noption framerate 1000\nduration 6.000000\n"
              "file 'caption-0.png'\noption framerate 1000\n");

    for (const char* name : {"caption-0.png", "caption-1.png", "caption-2.png", "caption-3.png"}) {
        SCOPED_TRACE(name);
        const Json stream = ffprobe_json(folder / name)["streams"][0];
        EXPECT_EQ(stream["codec_name"], "png");
        EXPECT_EQ(stream["width"], 1920);
        EXPECT_EQ(stream["height"], 1080);
        EXPECT_EQ(stream["pix_fmt"], "rgba");
    }
    // Blank stretches are fully transparent; text stays in the bottom band,
    // two lines reaching higher than one.
    const auto visible_rows = [&](const char* name, int top, int bottom) {
        return decode_picture(folder / name, 1920, 1080).count_in_rows(top, bottom, is_visible);
    };
    EXPECT_EQ(visible_rows("caption-0.png", 0, 1080), 0u);
    EXPECT_GT(visible_rows("caption-1.png", 960, 1020), 500u);
    EXPECT_EQ(visible_rows("caption-1.png", 0, 960), 0u);
    // With two lines the upper baseline moves up to 953.7, which puts its letters in rows 900 to
    // 960, where a single line on 1004.4 leaves no ink.
    EXPECT_GT(visible_rows("caption-2.png", 900, 960), 500u);
    EXPECT_EQ(visible_rows("caption-2.png", 0, 900), 0u);

    // FFmpeg reads the list as a stream as long as the timeline (and the
    // closing picture's single frame).
    const auto ran = MUST(block_on(run_process(ProcessSpec{
        .program = "ffmpeg",
        .args = {"-v", "error", "-f", "concat", "-safe", "0", "-i", list->string(), "-progress", "pipe:1", "-f",
                 "null", "-"}})));
    ASSERT_TRUE(ran.status.success()) << ran.stderr_bytes;
    // Progress is reported repeatedly, so the search runs from the end to find the final time. The
    // label is 12 characters long and the value is in microseconds: about 10000000 becomes 10
    // seconds, with room for the closing frame's millisecond.
    const std::size_t last_time = ran.stdout_bytes.rfind("out_time_us=");
    ASSERT_NE(last_time, std::string::npos);
    EXPECT_NEAR(std::stod(ran.stdout_bytes.substr(last_time + 12)) / 1e6, 10.0, 0.01);
}

TEST(CaptionFrames, SvgTextOfOnePicture) {
    const CaptionLayout layout = caption_layout(1920, 1080);
    // The highlighted text spans the line feed, so its emphasis has to close at the end of one
    // line and open again on the next.
    Json highlighted = timed_caption(0, 1, "好的\n重点内容");
    highlighted["highlights"] = Json::array({"的\n重点"});
    struct Case {
        const char* name;
        std::vector<Json> captions;
        std::string svg;
    } cases[] = {
        {"escaped text on the bottom baseline",
         {timed_caption(0, 1, "a&b<c\"d'e>")},
         kSvgStart + text_open("1004.4000000000001") + "<tspan>a&amp;b&lt;c&quot;d'e&gt;</tspan></text></svg>"},
        {"two captions, each a line, the earlier 1.3 font sizes higher",
         {timed_caption(0, 1, "上"), timed_caption(0, 1, "下")},
         kSvgStart + text_open("953.7") + "<tspan>上</tspan></text>" + text_open("1004.4000000000001") +
             "<tspan>下</tspan></text></svg>"},
        {"an emphasised run carried across a line feed",
         {highlighted},
         kSvgStart + text_open("953.7") + "<tspan>好</tspan><tspan fill=\"#d4f54a\">的</tspan></text>" +
             text_open("1004.4000000000001") + "<tspan fill=\"#d4f54a\">重点</tspan><tspan>内容</tspan></text></svg>"},
        {"an empty line stays as an empty text element",
         {timed_caption(0, 1, "上\n\n下")},
         kSvgStart + text_open("903.0000000000001") + "<tspan>上</tspan></text>" + text_open("953.7") + "</text>" +
             text_open("1004.4000000000001") + "<tspan>下</tspan></text></svg>"},
        {"no visible caption draws nothing", {}, kSvgStart + "</svg>"},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // The drawing takes pointers, which stay valid because the captions belong to the table of
        // cases. Their order here is the order of the lines from top to bottom.
        std::vector<const Json*> visible;
        for (const Json& item : test_case.captions) visible.push_back(&item);
        EXPECT_EQ(caption_frame_svg(visible, layout), test_case.svg);
    }
}

TEST(CaptionFrames, LinesBreakAtNineTenthsOfTheWidth) {
    const CaptionLayout layout = caption_layout(1920, 1080);
    EXPECT_EQ(layout.font_size, 39);
    std::string cjk;
    for (int i = 0; i < 45; ++i) cjk += "字";
    // Nine tenths of 1920 is 1728. At 39 per CJK character, 44 take 1716 and a 45th would not fit;
    // at three UTF-8 bytes each, that is 132 bytes. For the letter a, a width of 0.6 font sizes
    // agrees with the cases: 73 take 1708.2 and 74 would take 1731.6.
    const struct {
        std::string text;
        std::size_t first_line_bytes;
        std::size_t second_line_bytes;
    } cases[] = {
        {cjk, 44 * 3, 3},
        {std::string(74, 'a'), 73, 1},
        {std::string(73, 'a'), 73, 0},
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.text);
        const Json item = timed_caption(0, 1, test_case.text);
        const auto lines = line_texts(caption_frame_svg({&item}, layout));
        // A second length of zero means that no second line may exist, not that an empty one
        // follows.
        ASSERT_EQ(lines.size(), test_case.second_line_bytes ? 2u : 1u);
        EXPECT_EQ(lines[0].size(), test_case.first_line_bytes);
        if (lines.size() == 2) {
            EXPECT_EQ(lines[1].size(), test_case.second_line_bytes);
        }
    }
}

// The leftmost and rightmost columns with any ink.
std::pair<int, int> inked_columns(const Picture& picture) {
    // Starting from the far ends lets the first inked pixel set both values. A picture without ink
    // returns its width and -1, so right is then less than left.
    int left = picture.width;
    int right = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (is_visible(picture.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST(CaptionFrames, EmphasisKeepsTheSpacesAroundItsWords) {
    // Drawn, an emphasised word takes the place it has in the plain text:
    // the spaces at the edges of its run stay.
    TempDir dir;
    const auto drawn_extent = [&](const std::string& name, Json caption) {
        const fs::path folder = dir.path() / name;
        MUST(render_caption_frames(captioned_timeline(Json::array({std::move(caption)}), 2.0), folder));
        // The caption starts at 0, so the first interval already shows it and caption-0.png is the
        // text picture, not a blank one.
        return inked_columns(decode_picture(folder / "caption-0.png", 1920, 1080));
    };
    Json plain = timed_caption(0, 1, "the boats come in");
    Json emphasised = plain;
    emphasised["highlights"] = Json::array({"boats"});
    const auto [plain_left, plain_right] = drawn_extent("plain", plain);
    const auto [emphasised_left, emphasised_right] = drawn_extent("emphasised", emphasised);
    // Drawing may shift edges slightly, so small tolerances are allowed: two columns for the width
    // and one for the left edge. A lost space beside the word would narrow the text by more.
    EXPECT_NEAR(emphasised_right - emphasised_left, plain_right - plain_left, 2);
    EXPECT_NEAR(emphasised_left, plain_left, 1);
}

TEST(CaptionFrames, FrameKeyMarksEmphasisAndJoinsCaptions) {
    Json first = timed_caption(0, 1, "abcdef");
    first["highlights"] = Json::array({"cd", "cdef"});
    Json second = timed_caption(0, 1, "whole");
    second["highlight"] = true;
    const Json third = timed_caption(0, 1, "plain");
    // The bytes 1 and 2 enclose emphasised text, and a line feed joins captions. The overlapping
    // highlights cd and cdef give one run, and highlight set to true marks the whole text. The
    // literal is split after \x01 because the letters c, d, e and f would otherwise be read as
    // further hex digits.
    EXPECT_EQ(caption_frame_key({&first, &second, &third}), "ab\x01" "cdef\x02\n\x01whole\x02\nplain");
    EXPECT_EQ(caption_frame_key({}), "");
}

TEST(CaptionFrames, BoundariesAreCutAtTheEndAndNearlyEqualOnesMerge) {
    TempDir dir;
    // 5.00005 merges into 5, while 12 and 13 are cut at the end, 10. The caption starting at 11
    // lies past that end and adds nothing. This leaves intervals of 2, 3, 3, 1 and 1 seconds. A
    // test for coverage at exactly 5 would miss the second caption, which has not started by then.
    const Json timeline = captioned_timeline(Json::array({timed_caption(2.0, 5.0, "一"), timed_caption(5.00005, 8.0, "二"),
                                                         timed_caption(9.0, 12.0, "三"), timed_caption(11.0, 13.0, "四")}));
    const auto list = MUST(render_caption_frames(timeline, dir.path()));
    ASSERT_TRUE(list.has_value());
    // The merged boundary keeps 5, and the caption starting just after it is
    // still shown for its interval.
    EXPECT_EQ(read_text(*list),
              "ffconcat version 1.0\n"
              "file 'caption-0.png'\noption framerate 1000\nduration 2.000000\n"
              "file 'caption-1.png'\noption framerate 1000\nduration 3.000000\n"
              "file 'caption-2.png'\noption framerate 1000\nduration 3.000000\n"
              "file 'caption-0.png'\noption framerate 1000\nduration 1.000000\n"
              "file 'caption-3.png'\noption framerate 1000\nduration 1.000000\n"
              "file 'caption-3.png'\noption framerate 1000\n");
    // Four pictures and the list: the blank stretches from 0 to 2 and from 8 to 9 share one
    // picture.
    EXPECT_EQ(files_in(dir.path()).size(), 5u);
}

TEST(CaptionFrames, TimelinesWithoutCaptionsMakeNothing) {
    TempDir dir;
    // A missing member, one that is text and an empty array all succeed with an empty result. The
    // folder must not be created either, so a caller can tell from the result alone that there is
    // nothing to lay over the film.
    for (const Json& captions : {Json(), Json("text"), Json::array()}) {
        SCOPED_TRACE(to_compact_json(captions));
        Json timeline = captioned_timeline(captions);
        if (captions.is_null()) timeline.erase("captions");
        EXPECT_FALSE(MUST(render_caption_frames(timeline, dir.path() / "captions")).has_value());
        EXPECT_FALSE(fs::exists(dir.path() / "captions"));
    }
}

TEST(CaptionFrames, FailuresWriteNoList) {
    const Json good = Json::array({timed_caption(1.0, 2.0, "字幕")});
    // The faulty timelines start as copies of a good one and change one thing, so the message can
    // be tied to that change.
    Json no_start = good;
    no_start[0].erase("start");
    Json text_end = good;
    text_end[0]["end"] = "2";
    const struct {
        const char* name;
        Json timeline;
        const char* message;
    } cases[] = {
        {"no enabled clip", captioned_timeline(good, 0.0), "字幕时间为空"},
        {"caption without start", captioned_timeline(no_start), "无效数值 start"},
        {"end that is text", captioned_timeline(text_end), "无效数值 end"},
        {"no width", captioned_timeline(good, 10.0, Json()), "无效数值 width"},
        {"height that is text", captioned_timeline(good, 10.0, 1920u, "1080"), "无效数值 height"},
        {"zero width", captioned_timeline(good, 10.0, 0u), "字幕画布过大"},
        {"negative height", captioned_timeline(good, 10.0, 1920u, -5.0), "字幕画布过大"},
        {"huge canvas", captioned_timeline(good, 10.0, 100000u), "字幕画布过大"},
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // A fresh folder for each case keeps a list from one case from being mistaken for the
        // output of another.
        TempDir dir;
        const auto result = render_caption_frames(test_case.timeline, dir.path());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
        EXPECT_FALSE(fs::exists(dir.path() / "captions.ffconcat"));
    }
}

TEST(CaptionFrames, CaptionCoversItsStartButNotItsEnd) {
    // The time range includes its start and excludes its end, so where one caption ends as the
    // next begins, a single one is shown.
    const Json item = timed_caption(1.0, 2.0, "x");
    EXPECT_TRUE(caption_covers_time(item, 1.0));
    EXPECT_TRUE(caption_covers_time(item, 1.999));
    EXPECT_FALSE(caption_covers_time(item, 2.0));
    EXPECT_FALSE(caption_covers_time(item, 0.5));
    // Here the time equals the end, so the answer is false whatever a missing start counts as.
    EXPECT_FALSE(caption_covers_time(Json{{"end", 1.0}}, 1.0));
    // A start that is text does not make the caption fail here; it still covers time 0.
    // render_caption_frames is stricter and refuses a caption without a start.
    EXPECT_TRUE(caption_covers_time(Json{{"start", "soon"}, {"end", 1.0}}, 0.0));
}

}  // namespace
}  // namespace vantrel::content
