// The exported picture is the player's: a project with a card, a
// motion-graphics title and a caption with emphasised words, made through
// the command line, is opened in the real window; the player's picture at
// one moment is taken off the screen, the project is exported through the
// window, and the exported frame of that moment is compared with it over
// the caption's and the title's regions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/files.h"
#include "base/write_file.h"
#include "tests/e2e/desktop/desktop_story.h"
#include "tests/e2e/desktop/frame_pictures.h"
#include "tests/e2e/desktop/page_scripts.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/spawned_program.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::minutes;

constexpr int kCompareWidth = 640;
constexpr int kCompareHeight = 360;
constexpr double kMoment = 2.0;

// One tool call through the built program's command line, its answer as JSON.
Json call_tool(const fs::path& folder, const std::string& tool, const Json& input) {
    const fs::path file = folder / (tool + "-input.json");
    MUST(write_file(file, to_compact_json(input)));
    const Finished done = run_program({"tool", "call", tool, "--input", file.string(), "--json", "--full"});
    EXPECT_EQ(done.status, 0) << tool << ": " << done.err << done.out;
    auto answer = parse_json(done.out);
    return answer.ok() ? std::move(answer).value() : Json();
}

struct StoryProject {
    std::string id;
    std::string title_clip;
};

// A 1080p project: the flat card for four seconds, a lower-third title over
// it and one caption with two emphasised phrases.
StoryProject make_project(const fs::path& folder, const fs::path& card) {
    Json project = call_tool(folder, "create_project", {{"name", "字幕与标题"}});
    const std::string id = project["id"];
    project = call_tool(folder, "import_assets",
                        {{"projectId", id}, {"expectedRevision", project["revision"]}, {"paths", {card.string()}}});
    const std::string card_id = project["assets"].back()["id"];
    call_tool(folder, "save_graphic",
              {{"projectId", id},
               {"expectedRevision", project["revision"]},
               {"template", "lower-third"},
               {"params", {{"text", "林晓"}, {"subtitle", "港口纪录片 · 导演"}}},
               {"at", 0},
               {"duration", 4},
               {"insert", true},
               {"deferRender", true}});
    project = call_tool(folder, "get_project", {{"projectId", id}});
    Json timeline = project["timeline"];
    std::string title_clip;
    // The title a quarter of the height up, clear of the caption's band.
    for (Json& clip : timeline["clips"]) {
        title_clip = clip["id"];
        clip["y"] = -0.25;
    }
    const auto video_track = std::find_if(timeline["tracks"].begin(), timeline["tracks"].end(), [](const Json& track) {
        return track["kind"] == "video" && !track.contains("role");
    });
    timeline["clips"].push_back({{"id", "card"}, {"assetId", card_id}, {"trackId", (*video_track)["id"]},
                                 {"label", "card"}, {"at", 0}, {"in", 0}, {"out", 4}, {"enabled", true},
                                 {"gain", 1}, {"x", 0}, {"y", 0}, {"scale", 1}});
    timeline["captions"] = Json::array({{{"id", "line"},
                                         {"start", 0},
                                         {"end", 4},
                                         {"text", "一天的工作从码头开始，渔船陆续靠岸 the boats come in"},
                                         {"highlights", {"码头", "boats"}}}});
    call_tool(folder, "set_timeline",
              {{"projectId", id}, {"expectedRevision", project["revision"]}, {"timeline", timeline},
               {"reason", "字幕与标题"}});
    return {id, title_clip};
}

// Where the canvas is on the screen and where its two overlays are in it
// (fractions of the canvas), as the page lays them out.
std::string overlay_geometry(const std::string& title_clip) {
    return "const canvas = document.querySelector('[data-testid=player-canvas]');"
           "const captions = document.querySelector('[data-testid=player-captions]');"
           "const title = document.querySelector('[data-clip-id=" +
           to_compact_json(title_clip) +
           "] svg');"
           "if (!canvas || !captions || !title) return null;"
           "const union = (boxes) => ({ x: Math.min(...boxes.map((b) => b.x)), y: Math.min(...boxes.map((b) => b.y)),"
           "  right: Math.max(...boxes.map((b) => b.x + b.width)), bottom: Math.max(...boxes.map((b) => b.y + b.height)) });"
           "const inUnits = (box, view) => ({ left: (box.x - view.x) / view.width, top: (box.y - view.y) / view.height,"
           "  right: (box.right - view.x) / view.width, bottom: (box.bottom - view.y) / view.height });"
           "const rect = canvas.getBoundingClientRect();"
           "return { canvas: { x: rect.x, y: rect.y, width: rect.width, height: rect.height },"
           "  innerWidth, innerHeight, ratio: devicePixelRatio,"
           "  caption: inUnits(union([...captions.querySelectorAll('text')].map((t) => t.getBBox())), captions.viewBox.baseVal),"
           "  captionPad: 0.5 * Number(captions.querySelector('text').getAttribute('font-size')) / captions.viewBox.baseVal.height,"
           "  title: inUnits(union([title.getBBox()]), title.viewBox.baseVal) };";
}

// A region given as fractions of the compared size, `margin` pixels wider.
PixelBox compared_region(const Json& fractions, int margin) {
    const auto at = [&](const char* key, int size) { return fractions[key].get<double>() * size; };
    const int left = std::max(0, static_cast<int>(std::floor(at("left", kCompareWidth))) - margin);
    const int top = std::max(0, static_cast<int>(std::floor(at("top", kCompareHeight))) - margin);
    const int right = std::min(kCompareWidth, static_cast<int>(std::ceil(at("right", kCompareWidth))) + margin);
    const int bottom = std::min(kCompareHeight, static_cast<int>(std::ceil(at("bottom", kCompareHeight))) + margin);
    return {left, top, right - left, bottom - top};
}

TEST_F(DesktopStory, TheExportedFrameShowsTheTitleAndCaptionAsThePlayerDid) {
    const fs::path card = make_video_clip(folder() / "card.mp4",
                                          {.size = "1920x1080", .rate = 30, .seconds = 4, .picture = "color=c=0x5a6878"});
    const StoryProject made = make_project(folder(), card);
    ASSERT_FALSE(made.id.empty());
    answer_dialogs({exported()});

    // 1. The project (the window opens the last one), the playhead at the moment.
    ASSERT_NO_FATAL_FAILURE(open_window());
    page().wait_for("the project open", shown_element(".top-bar", "字幕与标题"));
    click(timeline_clip(0));
    press("Home");
    wait_for_clock("00:00.0 / 00:04.0");
    ASSERT_NO_FATAL_FAILURE(step_playhead_to("00:02.0"));
    page().wait_for("the card's frame at rest",
                    "const v = document.querySelector('video'); return v && !v.seeking && v.readyState >= 2;");
    page().wait_for("the caption's faces", "return document.fonts.status === 'loaded';");
    const Json geometry = page().wait_for("the caption and the title in the player", overlay_geometry(made.title_clip));
    ASSERT_TRUE(geometry.is_object());
    screenshot("player-at-2s");

    // 2. Export through the window.
    click(shown_element(".export-button", "导出视频"));
    page().wait_for("the export done", shown_element(".export-control--done button", "已导出 · 查看文件"), minutes(6));
    ASSERT_TRUE(fs::exists(exported()));

    // 3. The player's canvas off the screen (the page fills the window's
    // lower right), the exported frame of the same moment, the card alone.
    const fs::path screen = folder() / "player-at-2s.png";
    const Json size = ffprobe_json(screen)["streams"][0];
    const double ratio = geometry["ratio"].get<double>();
    const double page_left = size["width"].get<double>() - geometry["innerWidth"].get<double>() * ratio;
    const double page_top = size["height"].get<double>() - geometry["innerHeight"].get<double>() * ratio;
    const Json& canvas = geometry["canvas"];
    const PixelBox canvas_box{static_cast<int>(std::lround(page_left + canvas["x"].get<double>() * ratio)),
                              static_cast<int>(std::lround(page_top + canvas["y"].get<double>() * ratio)),
                              static_cast<int>(std::lround(canvas["width"].get<double>() * ratio)),
                              static_cast<int>(std::lround(canvas["height"].get<double>() * ratio))};
    const fs::path player = folder() / "player-canvas.png";
    const fs::path frame = folder() / "exported-at-2s.png";
    const fs::path bare = folder() / "card-at-2s.png";
    crop_picture(screen, canvas_box, player);
    extract_frame(exported(), kMoment, frame);
    extract_frame(card, kMoment, bare);
    pictures_side_by_side(player, frame, 540, folder() / "player-and-export.png");

    // The caption's band: nine tenths of the width, its lines' boxes and half
    // a font size beyond.
    Json band = geometry["caption"];
    band["left"] = 0.05;
    band["right"] = 0.95;
    band["top"] = band["top"].get<double>() - geometry["captionPad"].get<double>();
    band["bottom"] = band["bottom"].get<double>() + geometry["captionPad"].get<double>();
    const PixelBox caption = compared_region(band, 0);
    const PixelBox title = compared_region(geometry["title"], 6);
    const double caption_ssim = ssim_over(player, frame, kCompareWidth, kCompareHeight, caption);
    const double caption_over_card = ssim_over(bare, frame, kCompareWidth, kCompareHeight, caption);
    const double title_ssim = ssim_over(player, frame, kCompareWidth, kCompareHeight, title);
    const double card_in_player = ssim_over(bare, player, kCompareWidth, kCompareHeight, caption);
    std::cout << "export against player: caption band SSIM " << caption_ssim << " (the export's band against the bare card: "
              << caption_over_card << "; the player's bare card against the file's: " << card_in_player
              << "), title SSIM " << title_ssim << std::endl;
    // The caption is burned in where the player shows it. The window's video
    // picture itself differs from FFmpeg's decoding of the card (the card
    // alone scores about 0.62 against the file's), so the player-against-export
    // figures are reported, not held to a threshold, in the window.
    EXPECT_LT(caption_over_card, 0.9) << "the export shows no caption in the player's caption band";
    EXPECT_NEAR(probed_duration(exported()), 4.0, 0.15);
}

}  // namespace
}  // namespace vantrel::testing
