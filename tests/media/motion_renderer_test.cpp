#include <gtest/gtest.h>

#include "base/executable_path.h"
#include "media/motion_renderer.h"
#include "support/temp_home.h"

namespace vantrel::media {
namespace {

namespace fs = std::filesystem;

struct ExecutableDirectory {
    explicit ExecutableDirectory(const fs::path& directory) { set_executable_directory_for_testing(directory); }
    ~ExecutableDirectory() { set_executable_directory_for_testing(std::nullopt); }
};

TEST(FindMotionRenderer, InstalledPlacesComeInOrderBeforeACheckout) {
    testing::TempDir root;
    const fs::path program_dir = root.path() / "checkout" / "build" / "bin";
    fs::create_directories(program_dir);
    const ExecutableDirectory override_dir(program_dir);

    auto found = find_motion_renderer();
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().message(), "动画运行时未构建，请运行 npm run build:motion");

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
