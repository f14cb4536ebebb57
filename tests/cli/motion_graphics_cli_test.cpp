// The program as installed elsewhere: the template catalogue travels inside
// it, the renderer and its schema files are looked for beside it.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/json.h"
#include "tests/support/child_processes.h"
#include "tests/support/media_probe.h"
#include "tests/support/motion_renderer_folder.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_motion_renderer.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

class MotionGraphicsCli : public ::testing::Test {
protected:
    fs::path previews() const { return home_.data_dir() / "motion-previews"; }
    bool previews_left() const { return preview_folders_left(home_); }
    // This build's program copied into `folder`, where it looks for its
    // renderer beside itself.
    static fs::path copy_program(const fs::path& folder) {
        const fs::path program = folder / "vantrel";
        fs::copy_file(kVantrelProgram, program);
        fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
        return program;
    }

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
    const fs::path program = copy_program(installed.path());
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

// The checkout's own renderer, as a development build finds it.
TEST_F(MotionGraphicsCli, PreviewGraphicAnswersTheFrameAsAPngDataUrl) {
    const Finished finished =
        run_program({"tool", "preview_graphic",
                     R"({"template":"title","params":{"text":"第一章"},"width":320,"height":180})"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    const Json answer = MUST(parse_json(finished.out));
    EXPECT_EQ(answer["seconds"], 1.8);
    const TempDir out;
    const Json stream = ffprobe_json(write_data_url_picture(answer["url"], out.path() / "frame.png"))["streams"][0];
    EXPECT_EQ(stream["codec_name"], "png");
    EXPECT_EQ(stream["width"], 320u);
    EXPECT_EQ(stream["height"], 180u);
    EXPECT_TRUE(fs::exists(previews()));
    EXPECT_FALSE(previews_left());

    const Finished refused = run_program(
        {"tool", "preview_graphic", R"({"template":"title","params":{"bogus":1},"width":320,"height":180})"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "{\"error\":\"node 执行失败: 参数字段 bogus 不受支持\\n\"}\n");
    EXPECT_FALSE(previews_left());
}

// An MCP client that cancels a preview: the renderer is killed and the
// preview folder goes with the call.
TEST_F(MotionGraphicsCli, AnAbandonedPreviewEndsItsRendererAndLeavesNoFolder) {
    const TempDir installed;
    const fs::path program = copy_program(installed.path());
    const RecordingMotionRenderer renderer(installed.path());
    const fs::path pid_file = installed.path() / "renderer.pid";
    renderer.behave(Json{{"pidFile", pid_file.string()}, {"sleepMs", 120000}});

    SpawnedProgram server({"mcp"}, program.string());
    server.send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");
    ASSERT_TRUE(server.read_line().has_value());
    server.send(R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"preview_graphic","arguments":)"
                R"({"template":"title","params":{"text":"第一章"},"width":320,"height":180}}})");
    const pid_t renderer_pid = wait_for_pid_file(pid_file, std::chrono::seconds(30));
    ASSERT_GT(renderer_pid, 0);
    EXPECT_TRUE(previews_left());

    server.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":4}})");
    const auto answer = server.read_line();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(MUST(parse_json(*answer))["result"]["isError"], true) << *answer;
    EXPECT_TRUE(poll_until([&] { return !process_running(renderer_pid); }));
    EXPECT_FALSE(previews_left());
    EXPECT_EQ(server.finish().status, 0);
}

}  // namespace
}  // namespace vantrel::testing
