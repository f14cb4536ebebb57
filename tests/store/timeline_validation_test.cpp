/*
 * Fixes the rules of a valid timeline, and the message for each broken one, in a table. Each case
 * edits a small valid timeline, and the loop hands the result to validate_timeline with one fixed
 * asset list. Validation reports the first broken rule it meets, so cases with two faults show
 * which check comes first. The loop also compares the timeline with a copy, since validation must
 * not change its input. A separate test covers an asset list of the wrong type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/json.h"
#include "store/project_document.h"
#include "store/timeline_validation.h"
#include "tests/support/store/project_documents.h"

namespace vantrel::store {
namespace {

using vantrel::testing::clip;

// The four assets differ in what limits a clip. Video and audio end at 10 s, with a small
// tolerance: an out point of 10.0009 passes and 10.002 fails. The plain image has no duration, so
// an out point of 100 is fine. The animation is an image too, but the duration inside its graphic
// member holds it to 3 s.
Json assets() {
    return Json::array({
        Json{{"id", "vid"}, {"kind", "video"}, {"duration", 10.0}},
        Json{{"id", "aud"}, {"kind", "audio"}, {"duration", 10.0}},
        Json{{"id", "img"}, {"kind", "image"}, {"duration", nullptr}},
        Json{{"id", "anim"}, {"kind", "image"}, {"graphic", {{"engine", "remotion"}, {"duration", 3.0}}}},
    });
}

// One video clip [0, 5) on v1; every case changes one thing.
Json base_timeline() {
    // The cases count on the default tracks: index 0 is the video track v1, index 1 the audio
    // track a1. The clip's end at 5 s is what the overlap cases measure against: a second clip at
    // 4.9995 overlaps by 0.0005 s and passes, one at 4.998 overlaps by 0.002 s and fails.
    Json timeline = default_timeline();
    timeline["clips"].push_back(clip("c1", "vid", "v1", 0.0, 0.0, 5.0));
    return timeline;
}

// Returns a reference, so the edits reach the timeline itself. The clip's in point is 0, so a case
// that sets only the out point also sets the length: 0.04 s is just long enough, 0.039 s isn't.
Json& first_clip(Json& t) { return t["clips"][0]; }

// The ids are t0, t1 and so on, so v1 no longer exists in a timeline given these tracks. The cases
// using them empty the clip list as well, or the base clip would point to an unknown track.
Json tracks_named(int count) {
    Json tracks = Json::array();
    for (int i = 0; i < count; ++i)
        tracks.push_back(Json{{"id", "t" + std::to_string(i)}, {"kind", "video"}, {"enabled", true}, {"muted", false}});
    return tracks;
}

// Captions get different ids but all cover the same second. Since 10000 of them pass, overlap
// between captions is allowed, unlike overlap between enabled clips on one track.
Json captions(int count, const std::string& text = "字幕") {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", "k" + std::to_string(i)}, {"start", 0.0}, {"end", 1.0}, {"text", text}});
    return list;
}

// Counts pieces, not bytes. That matters for the limits: 27 three-byte characters make a track id
// of 81 bytes, one above its limit of 80, while a caption row name of 80 such characters passes
// because names are counted in characters.
std::string repeated(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// One edit of the base timeline and the first message it must lead to. The name only labels a
// failure.
struct ValidationCase {
    const char* name;
    std::function<void(Json&)> change;
    std::string message;  // empty: passes
};

// The rows follow the order of the checks. For the canvas, 1920.0 and -2 get the message for an
// unusable value, while 15, 4098 and the odd 1921 get the one for the range. Width is finished
// before height is looked at, so a width of 15 hides a height that is a text. In the same way a
// wrong track role is reported before an empty track id, and an animation that is cut too long
// before its negative in point.
const ValidationCase kValidationCases[] = {
    {"base passes", [](Json&) {}, ""},
    {"canvas 16x16", [](Json& t) { t["width"] = 16u; t["height"] = 16u; }, ""},
    {"canvas 4096x4096", [](Json& t) { t["width"] = 4096u; t["height"] = 4096u; }, ""},
    {"width 15", [](Json& t) { t["width"] = 15u; }, "画布尺寸需为 16–4096 偶数"},
    {"width 4097", [](Json& t) { t["width"] = 4097u; }, "画布尺寸需为 16–4096 偶数"},
    {"width 4098", [](Json& t) { t["width"] = 4098u; }, "画布尺寸需为 16–4096 偶数"},
    {"width 1921", [](Json& t) { t["width"] = 1921u; }, "画布尺寸需为 16–4096 偶数"},
    {"width 1920.0", [](Json& t) { t["width"] = 1920.0; }, "画布尺寸无效"},
    {"width -2", [](Json& t) { t["width"] = -2; }, "画布尺寸无效"},
    {"width missing", [](Json& t) { t.erase("width"); }, "画布尺寸无效"},
    {"bad width reported before bad height", [](Json& t) { t["width"] = 15u; t["height"] = "x"; },
     "画布尺寸需为 16–4096 偶数"},
    {"bad height after good width", [](Json& t) { t["height"] = 1080.0; }, "画布尺寸无效"},
    {"timeline not an object", [](Json& t) { t = Json::array(); }, "画布尺寸无效"},
    {"fps 1", [](Json& t) { t["fps"] = 1u; }, ""},
    {"fps 60", [](Json& t) { t["fps"] = 60u; }, ""},
    {"fps 0", [](Json& t) { t["fps"] = 0u; }, "帧率无效"},
    {"fps 61", [](Json& t) { t["fps"] = 61u; }, "帧率无效"},
    {"fps 30.0", [](Json& t) { t["fps"] = 30.0; }, "帧率无效"},
    {"tracks missing", [](Json& t) { t.erase("tracks"); }, "缺少数组 tracks"},
    {"clips not an array", [](Json& t) { t["clips"] = Json::object(); }, "缺少数组 clips"},
    {"empty tracks", [](Json& t) { t["tracks"] = Json::array(); t["clips"] = Json::array(); },
     "轨道或片段数量超出限制"},
    {"16 tracks", [](Json& t) { t["tracks"] = tracks_named(16); t["clips"] = Json::array(); }, ""},
    {"17 tracks", [](Json& t) { t["tracks"] = tracks_named(17); t["clips"] = Json::array(); },
     "轨道或片段数量超出限制"},
    {"200 clips",
     [](Json& t) {
         t["clips"] = Json::array();
         // Clip i runs from i to i + 1, so neighbours touch without overlapping and only the
         // number of clips is put to the test.
         for (int i = 0; i < 200; ++i) t["clips"].push_back(clip("c" + std::to_string(i), "img", "v1", i, 0, 1));
     },
     ""},
    {"201 clips",
     [](Json& t) {
         t["clips"] = Json::array();
         // The same layout as in the case above with one clip more, so the count is the only rule
         // it can break.
         for (int i = 0; i < 201; ++i) t["clips"].push_back(clip("c" + std::to_string(i), "img", "v1", i, 0, 1));
     },
     "轨道或片段数量超出限制"},
    {"track id of 80 bytes", [](Json& t) { t["tracks"][1]["id"] = repeated("a", 80); }, ""},
    {"track id of 27 Chinese characters", [](Json& t) { t["tracks"][1]["id"] = repeated("轨", 27); },
     "轨道 ID 无效或重复"},
    {"empty track id", [](Json& t) { t["tracks"][1]["id"] = ""; }, "轨道 ID 无效或重复"},
    {"duplicate track id", [](Json& t) { t["tracks"][1]["id"] = "v1"; }, "轨道 ID 无效或重复"},
    {"track id not a text", [](Json& t) { t["tracks"][1]["id"] = 7u; }, "缺少字段 id"},
    {"track kind missing", [](Json& t) { t["tracks"][1].erase("kind"); }, "缺少字段 kind"},
    {"track kind other", [](Json& t) { t["tracks"][1]["kind"] = "text"; }, "轨道参数无效"},
    {"track muted missing", [](Json& t) { t["tracks"][1].erase("muted"); }, "轨道参数无效"},
    {"clip id equal to a track id", [](Json& t) { first_clip(t)["id"] = "v1"; }, ""},
    {"graphics role on audio track", [](Json& t) { t["tracks"][1]["role"] = "graphics"; }, "MG 需使用视频轨道"},
    {"other role, bad id too", [](Json& t) { t["tracks"][1]["role"] = "overlay"; t["tracks"][1]["id"] = ""; },
     "MG 需使用视频轨道"},
    {"null role", [](Json& t) { t["tracks"][1]["role"] = nullptr; }, ""},
    {"graphics role on video track", [](Json& t) { t["tracks"][0]["role"] = "graphics"; }, ""},
    {"clip id missing", [](Json& t) { first_clip(t).erase("id"); }, "缺少字段 id"},
    {"clip not an object", [](Json& t) { t["clips"][0] = 3u; }, "缺少字段 id"},
    {"duplicate clip id",
     [](Json& t) { t["clips"].push_back(clip("c1", "vid", "v1", 6, 0, 1)); }, "片段 ID 无效或重复"},
    {"clip enabled not boolean", [](Json& t) { first_clip(t)["enabled"] = 1u; }, "片段状态无效"},
    {"unknown asset", [](Json& t) { first_clip(t)["assetId"] = "nope"; }, "不存在的素材"},
    {"unknown track", [](Json& t) { first_clip(t)["trackId"] = "v9"; }, "不存在的轨道"},
    {"video clip on audio track", [](Json& t) { first_clip(t)["trackId"] = "a1"; }, "素材与轨道类型不匹配"},
    {"audio clip on video track", [](Json& t) { first_clip(t)["assetId"] = "aud"; }, "素材与轨道类型不匹配"},
    {"image clip on video track", [](Json& t) { first_clip(t)["assetId"] = "img"; }, ""},
    {"in missing", [](Json& t) { first_clip(t).erase("in"); }, "无效数值 in"},
    {"out a text", [](Json& t) { first_clip(t)["out"] = "5"; }, "无效数值 out"},
    {"length 0.04", [](Json& t) { first_clip(t)["out"] = 0.04; }, ""},
    {"length 0.039", [](Json& t) { first_clip(t)["out"] = 0.039; }, "片段入出点超出素材范围"},
    {"negative in", [](Json& t) { first_clip(t)["in"] = -0.5; }, "片段入出点超出素材范围"},
    {"out 10.0009 of 10", [](Json& t) { first_clip(t)["out"] = 10.0009; }, ""},
    {"out 10.002 of 10", [](Json& t) { first_clip(t)["out"] = 10.002; }, "片段入出点超出素材范围"},
    {"image clip out 100", [](Json& t) { first_clip(t)["assetId"] = "img"; first_clip(t)["out"] = 100.0; }, ""},
    {"animation beyond rendered length, negative in",
     [](Json& t) { first_clip(t)["assetId"] = "anim"; first_clip(t)["in"] = -1.0; first_clip(t)["out"] = 3.002; },
     "动画裁剪超出已渲染时长，请先延长动画实例"},
    {"animation within rendered length", [](Json& t) { first_clip(t)["assetId"] = "anim"; first_clip(t)["out"] = 3.0; },
     ""},
    {"gain 1, x -1, scale 0.05",
     [](Json& t) { first_clip(t)["gain"] = 1u; first_clip(t)["x"] = -1; first_clip(t)["scale"] = 0.05; }, ""},
    {"scale 2", [](Json& t) { first_clip(t)["scale"] = 2u; }, ""},
    {"scale 0.04", [](Json& t) { first_clip(t)["scale"] = 0.04; }, "片段 scale 超出范围"},
    {"gain missing", [](Json& t) { first_clip(t).erase("gain"); }, "无效数值 gain"},
    {"gain 1.5", [](Json& t) { first_clip(t)["gain"] = 1.5; }, "片段 gain 超出范围"},
    {"at beyond a day", [](Json& t) { first_clip(t)["at"] = 86400.5; }, "片段 at 超出范围"},
    {"y 1.01", [](Json& t) { first_clip(t)["y"] = 1.01; }, "片段 y 超出范围"},
    {"fadeIn equal to length", [](Json& t) { first_clip(t)["fadeIn"] = 5.0; }, ""},
    {"fades 0.8 each on 1 s",
     [](Json& t) { first_clip(t)["out"] = 1.0; first_clip(t)["fadeIn"] = 0.8; first_clip(t)["fadeOut"] = 0.8; }, ""},
    {"negative fadeOut", [](Json& t) { first_clip(t)["fadeOut"] = -0.1; }, "渐变时长超出片段"},
    {"fadeIn null", [](Json& t) { first_clip(t)["fadeIn"] = nullptr; }, ""},
    {"fadeIn a text", [](Json& t) { first_clip(t)["fadeIn"] = "1"; }, "无效数值 fadeIn"},
    {"touching within 0.001", [](Json& t) { t["clips"].push_back(clip("c2", "vid", "v1", 4.9995, 0, 1)); }, ""},
    {"overlap by 0.002", [](Json& t) { t["clips"].push_back(clip("c2", "vid", "v1", 4.998, 0, 1)); },
     "同轨片段不能重叠"},
    {"overlap with a disabled clip",
     [](Json& t) {
         // Runs from 4 to 5 and so covers the base clip's last second. Being disabled, it takes no
         // part in the overlap check.
         Json c = clip("c2", "vid", "v1", 4.0, 0, 1);
         c["enabled"] = false;
         t["clips"].push_back(c);
     },
     ""},
    {"overlap given in reverse order",
     [](Json& t) { t["clips"].insert(t["clips"].begin(), clip("c0", "vid", "v1", 4.998, 0, 1)); },
     "同轨片段不能重叠"},
    {"same time on different tracks",
     [](Json& t) { t["clips"].push_back(clip("c2", "aud", "a1", 0.0, 0, 5)); }, ""},
    {"image of a whole day at 0", [](Json& t) { t["clips"] = Json::array({clip("i", "img", "v1", 0, 0, 86400)}); },
     ""},
    {"image of a whole day at 1", [](Json& t) { t["clips"] = Json::array({clip("i", "img", "v1", 1, 0, 86400)}); },
     "时间轴不能超过 24 小时"},
    {"whole day at 1 on a disabled track",
     [](Json& t) {
         // The clip would end at 1 + 86400 = 86401 s, one second past the day. An image is used
         // because a source with a length would fail on its out point first. The disabled track
         // keeps the clip out of the total length.
         t["clips"] = Json::array({clip("i", "img", "v1", 1, 0, 86400)});
         t["tracks"][0]["enabled"] = false;
     },
     ""},
    {"whole day at 1, clip disabled",
     [](Json& t) {
         // The same excess of one second, this time excused by the clip's own flag while its track
         // stays enabled.
         t["clips"] = Json::array({clip("i", "img", "v1", 1, 0, 86400)});
         t["clips"][0]["enabled"] = false;
     },
     ""},
    {"caption row name", [](Json& t) { t["captionTrackName"] = "字幕"; }, ""},
    {"caption row name of spaces", [](Json& t) { t["captionTrackName"] = " \u3000 "; }, "字幕轨道名称无效"},
    {"caption row name null", [](Json& t) { t["captionTrackName"] = nullptr; }, "字幕轨道名称无效"},
    {"caption row name of 80", [](Json& t) { t["captionTrackName"] = repeated("名", 80); }, ""},
    {"caption row name of 81", [](Json& t) { t["captionTrackName"] = repeated("名", 81); }, "字幕轨道名称无效"},
    {"captions null", [](Json& t) { t["captions"] = nullptr; }, ""},
    {"captions an object", [](Json& t) { t["captions"] = Json{{"x", 1u}}; }, ""},
    {"10000 captions", [](Json& t) { t["captions"] = captions(10000); }, ""},
    {"10001 captions", [](Json& t) { t["captions"] = captions(10001); }, "字幕过多"},
    {"caption end equal to start", [](Json& t) { t["captions"] = captions(1); t["captions"][0]["end"] = 0.0; },
     "字幕时间或 ID 无效"},
    {"caption negative start", [](Json& t) { t["captions"] = captions(1); t["captions"][0]["start"] = -1.0; },
     "字幕时间或 ID 无效"},
    {"caption end beyond a day", [](Json& t) { t["captions"] = captions(1); t["captions"][0]["end"] = 86400.1; },
     "字幕时间或 ID 无效"},
    {"caption start missing", [](Json& t) { t["captions"] = captions(1); t["captions"][0].erase("start"); },
     "无效数值 start"},
    {"empty caption id once", [](Json& t) { t["captions"] = captions(1); t["captions"][0]["id"] = ""; }, ""},
    {"empty caption id twice",
     [](Json& t) {
         // Takes two captions because one empty id is accepted, as the earlier case shows. The
         // second empty id is refused as a repeat of the first.
         t["captions"] = captions(2);
         t["captions"][0]["id"] = "";
         t["captions"][1]["id"] = "";
     },
     "字幕时间或 ID 无效"},
    {"caption without id", [](Json& t) { t["captions"] = captions(1); t["captions"][0].erase("id"); }, "缺少字段 id"},
    {"caption text missing", [](Json& t) { t["captions"] = captions(1); t["captions"][0].erase("text"); },
     "缺少字段 text"},
    {"caption of 2000 Chinese characters", [](Json& t) { t["captions"] = captions(1, repeated("字", 2000)); }, ""},
    {"caption of 2001 characters", [](Json& t) { t["captions"] = captions(1, repeated("字", 2001)); }, "字幕过长"},
};

// Runs the table. A case that fails an EXPECT lets the loop go on, but one that passes validation
// against expectation ends the whole test at the ASSERT.
TEST(TimelineValidation, EveryRuleInOrder) {
    for (const ValidationCase& c : kValidationCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the valid timeline again, so no edit can mask or cause the failure
        // of a later one.
        Json timeline = base_timeline();
        c.change(timeline);
        // Copied after the edit, so the comparison at the end of the round sees only what
        // validation itself changed.
        const Json before = timeline;
        const auto outcome = validate_timeline(timeline, assets());
        if (c.message.empty()) {
            // The streamed part is evaluated only when the check fails, so the error is read only
            // when there is one.
            EXPECT_TRUE(outcome.ok()) << outcome.error().message();
        } else {
            // Must stop here if validation passed, because the next line reads an error that would
            // not exist.
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error().message(), c.message);
        }
        EXPECT_TRUE(json_values_equal(timeline, before));
    }
}

TEST(TimelineValidation, AssetsMustBeAnArrayOnlyWhenClipsNeedThem) {
    Json timeline = base_timeline();
    // The base timeline has a clip whose asset must be looked up, so an object in place of the
    // asset array is refused.
    EXPECT_EQ(validate_timeline(timeline, Json::object()).error().message(), "无效素材");
    // Without clips no asset is looked up, and even a null asset list passes.
    timeline["clips"] = Json::array();
    EXPECT_TRUE(validate_timeline(timeline, Json()).ok());
}

}  // namespace
}  // namespace vantrel::store
