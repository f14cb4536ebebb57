// The cost of rendering a cover: the median of render_cover_png for a
// 1080 × 1920 cover over a 1920 × 1080 JPEG image asset, next to parsing,
// drawing and encoding the same SVG text directly. Their ratio is what the
// composition itself costs (validation, the project read, the background's
// file and Base64, layout and text measurement). The first call, which also
// loads the cover fonts, is reported apart.
//
// Usage: cover_render_bench [runs, default 15]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "content/svg_renderer.h"
#include "cover/cover_background.h"
#include "cover/cover_composition.h"
#include "cover/cover_rendering.h"
#include "cover/cover_validation.h"
#include "cover/font_database.h"
#include "cover/png_encoding.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "tests/support/media_files.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {
using namespace vantrel;
using Clock = std::chrono::steady_clock;

// Times one call of `work` on the steady clock, so a change to the system time during the run
// cannot distort the figure.
template <typename Work>
double milliseconds(Work work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs `work` `runs` times and returns the middle time after sorting. `runs` must be at least 1,
// as an empty list has no middle element; for an even count the upper middle is taken, so 4 runs
// give the third smallest.
template <typename Work>
double median_ms(int runs, Work work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(milliseconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // A count of 0 or less becomes 1, which keeps `median_ms` from indexing an empty list.
    const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 15;
    const testing::TempHome home;
    MUST(store::ensure_data_directory());
    testing::TestProject project = testing::write_test_project(Json::array());
    const auto picture = testing::make_image(project.folder / "background.jpg", "testsrc2=size=1920x1080");
    Json asset = testing::image_asset("photo", picture.string());
    asset["width"] = 1920u;
    asset["height"] = 1080u;
    // The assets have to be in the stored project before the first render, because the cover below
    // names its background only by the id "photo".
    testing::set_test_project_assets(project, Json::array({asset}));

    const Json cover = {
        {"width", 1080u},       {"height", 1920u},        {"title", "周末去海边\n三天两夜"}, {"subtitle", "一次慢旅行"},
        {"template", "cream"},  {"position", "bottom"},   {"fontSize", 160u},            {"color", "#fff4dc"},
        {"shade", 0.12},        {"zoom", 1.2},            {"offsetX", 0.3},              {"offsetY", -0.2},
        {"shadow", {{"enabled", true}, {"color", "#000000"}, {"opacity", 0.5}, {"x", 0.0}, {"y", 6.0}, {"blur", 16.0}}},
        {"background", {{"kind", "asset"}, {"assetId", "photo"}}},
    };

    // Must stay ahead of the median runs: with a run count of 1, the font loading would otherwise
    // be the whole median.
    const double first = milliseconds([&] { MUST(cover::render_cover_png(project.id, cover)); });
    const double render = median_ms(runs, [&] { MUST(cover::render_cover_png(project.id, cover)); });

    // These stages run once, outside the timer, to get the SVG text that the direct side draws.
    // `record.background` can be dereferenced because the cover above sets one.
    const cover::Cover record = MUST(cover::validate_cover(cover));
    const Json document = MUST(store::read_project_document(project.id));
    const auto background = MUST(cover::resolve_cover_background(project.id, document, *record.background));
    const std::string svg = MUST(cover::compose_cover_svg(record, background));
    const content::FontSet& fonts = MUST(cover::init_font_database_once())->font_set();
    // Each run parses again and draws on a new canvas, as no run may profit from the one before.
    // The canvas size repeats the cover's width and height; if only one of them changed, the two
    // sides would draw different numbers of pixels.
    const double direct = median_ms(runs, [&] {
        const content::SvgTree tree = MUST(content::parse_svg(svg, fonts));
        content::Canvas canvas = MUST(content::create_canvas(1080, 1920, "too large"));
        MUST(content::draw_svg(tree, canvas, fonts));
        MUST(cover::encode_rgba_png(canvas));
    });

    std::printf("first render_cover_png (with font loading): %.1f ms\n", first);
    std::printf("render_cover_png, median of %d: %.1f ms\n", runs, render);
    std::printf("parse + draw + encode of the same SVG (%zu bytes), median: %.1f ms\n", svg.size(), direct);
    // A ratio of 1.100 means 110 ms for the full render against 100 ms for the direct work, so
    // composition adds a tenth.
    std::printf("composition's share: ratio %.3f\n", render / direct);
    return 0;
}
