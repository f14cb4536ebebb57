// The program as installed elsewhere: the template catalogue travels inside
// it, the renderer and its schema files are looked for beside it.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/json.h"
#include "tests/support/motion_renderer_folder.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

class MotionGraphicsCli : public ::testing::Test {
protected:
    TempHome home_;
};

TEST_F(MotionGraphicsCli, ListAnimationTemplatesPrintsTheCatalogue) {
    const Finished finished = run_program({"tool", "list_animation_templates"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    const Json catalogue = MUST(parse_json(finished.out));
    ASSERT_EQ(catalogue.size(), 39u);
    EXPECT_EQ(catalogue.front()["id"], "motion-elastic");
    EXPECT_EQ(catalogue.back()["id"], "recap-cta");
    const Json& metrics = catalogue[2]["defaults"];
    EXPECT_EQ(to_compact_json(metrics["items"][0]), R"({"label":"活跃用户","value":12800,"detail":"人"})");
    EXPECT_EQ(to_compact_json(metrics["motion"]),
              R"({"enterDuration":0.75,"exitDuration":0.45,"stagger":0.22,"counterDuration":1.8,"easing":"snappy"})");
}

// A copy in an empty folder finds neither an installed renderer nor the
// checkout's; once the renderer's folder is beside it, the same call answers.
TEST_F(MotionGraphicsCli, ACopyElsewhereLooksForTheRendererBesideItself) {
    const TempDir installed;
    const fs::path program = installed.path() / "vantrel";
    fs::copy_file(kVantrelProgram, program);
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
    const std::vector<std::string> call = {"get_animation_template", R"({"template":"custom-scene"})"};

    const Finished missing = run_program(call, program.string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "{\"error\":\"动画运行时未构建，请运行 npm run build:motion\"}\n");

    install_motion_renderer(installed.path());
    const Finished found = run_program(call, program.string());
    ASSERT_EQ(found.status, 0) << found.err;
    const Json answer = MUST(parse_json(found.out));
    EXPECT_EQ(answer["id"], "custom-scene");
    EXPECT_EQ(answer["parametersSchema"]["title"], "TemplateParameters");
    EXPECT_EQ(answer["editing"].size(), 4u);
}

}  // namespace
}  // namespace vantrel::testing
