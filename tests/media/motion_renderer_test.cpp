/*
 * Pretends that the program runs from build/bin of a checkout and creates the possible renderer
 * scripts one by one, checking after each which one find_motion_renderer picks.
 */
#include <gtest/gtest.h>

#include "media/motion_renderer.h"
#include "tests/support/executable_directory.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {

namespace fs = std::filesystem;

TEST(FindMotionRenderer, InstalledPlacesComeInOrderBeforeACheckout) {
    testing::TempDir root;
    const fs::path program_dir = root.path() / "checkout" / "build" / "bin";
    fs::create_directories(program_dir);
    const testing::ScopedExecutableDirectory override_dir(program_dir);

    // With no script in any place, the error tells the user which build command to run.
    auto found = find_motion_renderer();
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().message(), "动画运行时未构建，请运行 npm run build:motion");

    // Listed from lowest to highest priority. Earlier files stay in place, so each new one must
    // win over all before it; sorting the list differently would break the test.
    const fs::path candidates[] = {
        root.path() / "checkout" / "motion" / "dist" / "render.mjs",
        root.path() / "checkout" / "build" / "lib" / "vantrel" / "bin" / "motion" / "render.mjs",
        program_dir / "bin" / "motion" / "render.mjs",
        root.path() / "checkout" / "build" / "Resources" / "bin" / "motion" / "render.mjs",
    };
    for (const fs::path& candidate : candidates) {
        fs::create_directories(candidate.parent_path());
        testing::write_text(candidate, "// renderer");
        EXPECT_EQ(MUST(find_motion_renderer()), candidate);
    }
}

}  // namespace
}  // namespace vantrel::media
