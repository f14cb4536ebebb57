// The program as installed elsewhere: the template catalogue travels inside
// it, the renderer and its schema files are looked for beside it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/json.h"
#include "media/local_jobs.h"
#include "tests/support/child_processes.h"
#include "tests/support/media_probe.h"
#include "tests/support/motion_renderer_folder.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_motion_renderer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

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

    // A tool run through the command line; its printed answer.
    static Json tool(const std::string& name, const Json& arguments) {
        const Finished finished = run_program({"tool", name, to_compact_json(arguments)});
        EXPECT_EQ(finished.status, 0) << name << ": " << finished.err;
        auto answer = parse_json(finished.out);
        return answer.ok() ? *answer : Json();
    }
    // Exports the project's timeline and waits for the job.
    static fs::path export_timeline(const std::string& project_id, const fs::path& output) {
        const Json started = tool("start_export", {{"projectId", project_id}, {"outputPath", output.string()}});
        Json job;
        EXPECT_TRUE(poll_until(
            [&] {
                job = tool("get_export", {{"jobId", started["id"]}});
                return job["status"] != "running";
            },
            std::chrono::seconds(120)));
        EXPECT_EQ(job["status"], "done") << job;
        return output;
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

// A deferred save from the command line owes its frames; the next export
// renders and verifies them once, a later export uses them as they are.
TEST_F(MotionGraphicsCli, DeferredFramesAreRenderedByTheNextExportOnly) {
    const TestProject project = write_editable_test_project(Json::array());
    const Finished saved = run_program(
        {"tool", "save_graphic",
         R"({"projectId":")" + project.id +
             R"(","expectedRevision":1,"template":"title","params":{"text":"开场"},"at":0,"duration":1,)"
             R"("deferRender":true})"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const fs::path folder = MUST(parse_json(saved.out))["asset"]["graphic"]["framesPath"].get<std::string>();
    for (const char* name : {"input.json", "thumbnail.png", "render-request.json"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_FALSE(fs::exists(folder / "frame-000000.png"));

    fs::file_time_type rendered_at;
    for (const char* output : {"first.mp4", "second.mp4"}) {
        const TempDir out;
        const Finished exported = run_program(
            {"tool", "start_export",
             R"({"projectId":")" + project.id + R"(","outputPath":")" + (out.path() / output).string() + "\"}"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        const std::string job_id = MUST(parse_json(exported.out))["id"].get<std::string>();
        Json job;
        ASSERT_TRUE(poll_until(
            [&] {
                job = MUST(parse_json(run_program({"tool", "get_export", R"({"jobId":")" + job_id + "\"}"}).out));
                return job["status"] != "running";
            },
            std::chrono::seconds(120)));
        EXPECT_EQ(job["status"], "done") << job;
        ASSERT_TRUE(fs::exists(folder / "frames-ready.json"));
        EXPECT_TRUE(fs::exists(folder / "frame-000029.png"));
        if (std::string(output) == "first.mp4") rendered_at = fs::last_write_time(folder / "frames-ready.json");
        else EXPECT_EQ(fs::last_write_time(folder / "frames-ready.json"), rendered_at) << "rendered again";
    }
}

// The pixels of a frame of an exported video whose colour is more than 32
// away, in some channel, from a frame of an animation's folder laid over
// the black the export starts from.
std::size_t pixels_apart(const Picture& video, const Picture& overlay) {
    std::size_t apart = 0;
    for (int y = 0; y < video.height; ++y)
        for (int x = 0; x < video.width; ++x) {
            const unsigned char* seen = video.pixel(x, y);
            const unsigned char* drawn = overlay.pixel(x, y);
            bool far = false;
            for (int channel = 0; channel < 3; ++channel)
                far = far || std::abs(seen[channel] - drawn[channel] * drawn[3] / 255.0) > 32;
            apart += far ? 1 : 0;
        }
    return apart;
}

// Animations saved with the checkout's renderer and exported, as a person
// at a shell would, on a small timeline and with two frame workers (each
// loads every font) to keep the renders short on a busy machine.
class SavedAnimationExport : public MotionGraphicsCli {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    const ScopedEnv workers_{"VANTREL_MOTION_WORKERS", "2"};

    TestProject small_project() const {
        const TestProject project = write_editable_test_project(Json::array());
        Json document = read_stored_document(project.folder);
        document["timeline"]["width"] = kWidth;
        document["timeline"]["height"] = kHeight;
        write_text(project.folder / "project.json", to_pretty_json(document));
        return project;
    }
    // save_graphic of an animation at 0 s on a new project; at 1 s it holds.
    static Json save_at_start(const TestProject& project, const std::string& template_id, const Json& params,
                              double duration) {
        return tool("save_graphic", {{"projectId", project.id}, {"expectedRevision", 1u}, {"template", template_id},
                                     {"params", params}, {"at", 0u}, {"duration", duration}});
    }
    // The exported video shows frame 30 of `folder` at 1 s. H.264 in 4:2:0
    // blurs colour edges, so a few pixels stray (more around the fine lines
    // of the designs' text and panels), clearly fewer than those in which
    // the animation's first frame differs: no match of a background against
    // itself.
    void expect_export_shows_frame_30(const TestProject& project, const fs::path& folder) const {
        const TempDir out;
        const fs::path video = export_timeline(project.id, out.path() / "animation.mp4");
        const Picture exported = decode_picture(video, kWidth, kHeight, 1.0);
        const std::size_t stray = pixels_apart(exported, decode_picture(folder / "frame-000030.png", kWidth, kHeight));
        EXPECT_LT(stray, static_cast<std::size_t>(kWidth * kHeight / 50));
        EXPECT_GT(pixels_apart(exported, decode_picture(folder / "frame-000000.png", kWidth, kHeight)), stray * 3);
    }
};

// A title saved and edited, the edit undone, and the export showing the
// saved frames.
TEST_F(SavedAnimationExport, ASavedTitleIsEditedUndoneAndExportedFrameForFrame) {
    const TestProject project = small_project();
    const Json saved = save_at_start(project, "title", {{"text", "开场"}}, 2.0);
    const Json& asset = saved["asset"];
    EXPECT_EQ(asset["graphic"]["engine"], "remotion");
    EXPECT_EQ(asset["graphic"]["revision"], 1u);
    EXPECT_EQ(asset["graphic"]["frameCount"], 60u);
    const fs::path folder = asset["graphic"]["framesPath"].get<std::string>();
    for (const char* name : {"frame-000000.png", "frame-000059.png", "manifest.json", "thumbnail.png"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    const Json& timeline = saved["project"]["timeline"];
    ASSERT_EQ(timeline["tracks"].size(), 2u);
    EXPECT_EQ(timeline["tracks"][1]["name"], "MG 1");
    ASSERT_EQ(timeline["clips"].size(), 1u);
    EXPECT_EQ(timeline["clips"][0]["trackId"], timeline["tracks"][1]["id"]);
    EXPECT_EQ(timeline["clips"][0]["assetId"], asset["id"]);
    const Json jobs = MUST(media::load_jobs());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["kind"], "graphics");
    EXPECT_EQ(jobs[0]["status"], "done");

    const Json patched = tool("patch_graphic", {{"projectId", project.id}, {"expectedRevision", 2u},
                                                {"assetId", asset["id"]}, {"patch", {{"motion", {{"stagger", 0.4}}}}}});
    const fs::path new_folder = patched["asset"]["graphic"]["framesPath"].get<std::string>();
    EXPECT_NE(new_folder, folder);
    EXPECT_TRUE(fs::exists(new_folder / "frame-000059.png"));
    EXPECT_TRUE(fs::exists(folder / "frame-000059.png"));

    const Json undone = tool("undo", {{"projectId", project.id}, {"expectedRevision", 3u}});
    ASSERT_EQ(undone["assets"].size(), 1u) << undone;
    EXPECT_TRUE(json_values_equal(undone["assets"][0], asset)) << undone["assets"][0];
    expect_export_shows_frame_30(project, folder);
}

// One template of each category of text, quote, chapter, people, social and
// material designs, with its catalogue defaults; one test each, as every
// one renders and exports for a while.
class CategoryTemplateExport : public SavedAnimationExport, public ::testing::WithParamInterface<const char*> {};

TEST_P(CategoryTemplateExport, ShowsItsFramesInTheExport) {
    const TestProject project = small_project();
    const Json saved = save_at_start(project, GetParam(), Json::object(), 1.5);
    const fs::path folder = saved["asset"]["graphic"]["framesPath"].get<std::string>();
    ASSERT_TRUE(fs::exists(folder / "frame-000030.png"));
    expect_export_shows_frame_30(project, folder);
}

INSTANTIATE_TEST_SUITE_P(OnePerCategory, CategoryTemplateExport,
                         ::testing::Values("motion-elastic", "quote-card", "chapter-overview", "lower-third",
                                           "chat-bubbles", "news-card"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace vantrel::testing
