#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "tests/shell/shell_harness.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/poll_until.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(DesktopProgram, WithoutADisplayTheStartFailsWithItsReason) {
    TempHome home;
    const WebKitSanitizerOptions sanitizer;
    const ScopedEnv no_x("DISPLAY", std::nullopt);
    const ScopedEnv no_wayland("WAYLAND_DISPLAY", std::nullopt);
    const Finished finished = run_program({});
    EXPECT_EQ(finished.status, 1);
    EXPECT_TRUE(finished.err.starts_with("vantrel desktop failed: ")) << finished.err;
    // The web view's storage folders come before the display: nothing else.
    EXPECT_FALSE(fs::exists(home.data_dir())) << "the start went past the display";
}

// Bright pixels (the wordmark, the buttons' texts) in the page's top bar at
// the window's top left, below the menu bar, where the X root is black and
// the window's own background near-black. Without a project the page opens
// on the project list, whose backdrop dims the top bar to about half.
std::size_t bright_pixels_in_top_bar(const fs::path& screenshot) {
    const Picture picture = decode_picture(screenshot, 1920, 1080);
    std::size_t bright = 0;
    for (int y = 30; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            const unsigned char* p = picture.pixel(x, y);
            bright += (p[0] > 80 || p[1] > 80 || p[2] > 80) ? 1 : 0;
        }
    return bright;
}

TEST(DesktopProgram, WithoutArgumentsItOpensTheWindowWithTheEmbeddedPage) {
    TempHome home;
    TempDir shots;
    const WebKitSanitizerOptions sanitizer;
    SpawnedProgram program({});
    const fs::path screenshot = shots.path() / "screen.png";
    EXPECT_TRUE(poll_until(
        [&] {
            const Finished shot = run_program({"-window", "root", screenshot.string()}, "/usr/bin/import");
            return shot.status == 0 && bright_pixels_in_top_bar(screenshot) > 100;
        },
        std::chrono::seconds(90)))
        << "the page never showed";
    // The page's storage lives under the bundle identifier's folders.
    EXPECT_TRUE(fs::is_directory(home.home() / ".local/share/app.vantrel.desktop"));
    EXPECT_TRUE(fs::is_directory(home.home() / ".cache/app.vantrel.desktop"));
    program.signal(SIGTERM);
    program.finish();
}

}  // namespace
}  // namespace vantrel::testing
