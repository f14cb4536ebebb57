// The program as `cmake --install` lays it out, run with the checkout and
// the build folder out of sight: what an export, a cover and an animation
// need, it finds beside itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/json.h"
#include "tests/support/cover/cover_records.h"
#include "tests/support/installed_program.h"
#include "tests/support/media_files.h"
#include "tests/support/media_probe.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/poll_until.h"
#include "tests/support/source_tree.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own home folder with a fresh install in it, and a launcher script that
// starts a program with the checkout hidden. Tests reach the installed program through run_hidden
// or tool, while files are inspected directly from the test process.
class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Hiding the checkout needs mount namespaces. A skip during SetUp also keeps the test body
        // from running, so launcher_ is not used while it is still empty.
        if (!checkout_can_be_hidden()) GTEST_SKIP() << "no unprivileged mount namespaces here";
        install_this_build(folder());
        launcher_ = write_checkout_hiding_launcher(home_.root() / "hidden-checkout");
    }

    fs::path folder() const { return home_.home() / ".local" / "lib" / "vantrel"; }

    // Runs `program` (the installed one unless told) with the checkout hidden.
    Finished run_hidden(std::vector<std::string> args, const fs::path& program = {}) const {
        // The launcher is the process that gets started, so the program to run travels as its
        // first argument, ahead of the program's own arguments.
        args.insert(args.begin(), (program.empty() ? folder() / "vantrel" : program).string());
        return run_program(args, launcher_.string());
    }
    // Runs "vantrel tool <name> <json>" and parses what it prints. A bad exit status is recorded
    // without stopping the test, and output that does not parse becomes a null Json, so the
    // caller's own checks on the answer fail next.
    Json tool(const std::string& name, const Json& arguments) const {
        const Finished finished = run_hidden({"tool", name, to_compact_json(arguments)});
        EXPECT_EQ(finished.status, 0) << name << ": " << finished.err;
        auto answer = parse_json(finished.out);
        return answer.ok() ? *answer : Json();
    }
    // Read from disk just before each change, because an earlier change may have moved the
    // revision on and the tools are given the revision the caller expects.
    unsigned revision(const fs::path& project) const {
        return read_stored_document(project)["revision"].get<unsigned>();
    }

    TempHome home_;
    fs::path launcher_;
};

TEST_F(InstalledProgram, HidingTheCheckoutLeavesOnlyTheInstalledFolder) {
    // These two are the control for the whole fixture: neither a source file nor the built program
    // may be reachable. If they were, the other tests could pass by picking up files from the
    // checkout or the build folder.
    EXPECT_NE(run_hidden({source_tree_path("CMakeLists.txt").string()}, "/bin/ls").status, 0);
    EXPECT_NE(run_hidden({kVantrelProgram, "--version"}, "/bin/sh").status, 0);
    const Finished version = run_hidden({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_NE(version.out.find(VANTREL_VERSION), std::string::npos) << version.out;
    // Programs, libraries, fonts and the animation renderer with its node modules are looked up by
    // their place inside the installed folder.
    for (const char* name : {"vantrel-lifeline", "vantrel-recognizer", "libsherpa-onnx-c-api.so", "libonnxruntime.so",
                             "fonts/NotoSansSC-Bold.otf", "bin/motion/render.mjs", "bin/motion/fonts/LXGWWenKai-Regular.ttf",
                             "bin/motion/node_modules/@resvg/resvg-js/package.json",
                             "bin/motion/node_modules/harfbuzzjs/dist/harfbuzz-subset.wasm", "skills"})
        EXPECT_TRUE(fs::exists(folder() / name)) << name;
}

TEST_F(InstalledProgram, TheUserInstallAddsTheDesktopEntryIconsAndLauncher) {
    const fs::path share = home_.home() / ".local" / "share";
    // The entry starts the program by its path, whatever the PATH holds.
    std::string entry = read_text(source_tree_path("packaging/app.vantrel.desktop"));
    // The newlines on both sides make this match a complete line, so a longer Exec line or a key
    // that merely ends in "Exec" is left alone. If the packaged file loses the line, find gives
    // npos and replace throws, which fails the test.
    const std::string exec = "\nExec=vantrel\n";
    entry.replace(entry.find(exec), exec.size(), "\nExec=" + (folder() / "vantrel").string() + "\n");
    EXPECT_EQ(read_text(share / "applications" / "app.vantrel.desktop"), entry);
    EXPECT_TRUE(fs::is_regular_file(share / "metainfo" / "app.vantrel.desktop.metainfo.xml"));
    for (const char* size : {"32x32", "48x48", "64x64", "128x128", "256x256", "512x512"})
        EXPECT_TRUE(fs::is_regular_file(share / "icons" / "hicolor" / size / "apps" / "app.vantrel.desktop.png")) << size;
    // Started through the command in the user's bin folder, so this covers the way from there to
    // the installed program as well as the program itself.
    const Finished version = run_hidden({"--version"}, home_.home() / ".local" / "bin" / "vantrel");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_NE(version.out.find(VANTREL_VERSION), std::string::npos) << version.out;
}

// The recognizer opens the speech library beside it: what fails is the
// missing recording, not the library.
TEST_F(InstalledProgram, TheRecognizerLoadsTheSpeechLibraryBesideIt) {
    const std::string missing = (home_.root() / "missing").string();
    // All five paths point at nothing. The recognizer still has to get far enough to complain
    // about its input.
    const Finished ran = run_hidden({missing + ".wav", missing, missing, missing, missing},
                                    folder() / "vantrel-recognizer");
    // The recognizer reports a failed run as JSON on its standard output and still exits with 0,
    // so the status alone says nothing about the outcome and the text has to be read.
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("\"error\""), std::string::npos) << ran.out;
    // The text is the message for a speech recognition library that could not be loaded.
    EXPECT_EQ(ran.out.find("无法加载语音识别库"), std::string::npos) << ran.out;
}

TEST_F(InstalledProgram, ExportsCaptionsCoversAndAnimations) {
    Json document = empty_document();
    // Written once while still empty to get the project folder, because the video is created
    // inside it. The document is written a second time when it refers to that video.
    const fs::path project = write_project(home_, document);
    const fs::path video = make_video_clip(project / "blue.mp4", {.size = "640x360", .seconds = 2.0,
                                                                  .picture = "color=c=0x2050a0",
                                                                  .output_options = {"-pix_fmt", "yuv420p", "-shortest"}});
    Json asset = video_asset("video", 2.0);
    asset["path"] = video.string();
    asset["width"] = 640u;
    asset["height"] = 360u;
    document["assets"] = Json::array({asset});
    // The timeline has the same size as the video, so rows and columns of the decoded film can be
    // counted in the same 640 by 360 coordinates.
    document["timeline"]["width"] = 640u;
    document["timeline"]["height"] = 360u;
    document["timeline"]["fps"] = 25u;
    document["timeline"]["clips"] = Json::array({clip("c1", "video", "v1", 0.0, 0.0, 2.0)});
    // The caption covers seconds 1 to 2 of a two-second clip, which leaves the first second as a
    // picture without text to compare with.
    document["timeline"]["captions"] = Json::array({Json{{"id", "t1"}, {"start", 1.0}, {"end", 2.0}, {"text", "字幕"}}});
    write_project(home_, document);

    // A film with its caption burnt in, in the bottom band.
    const fs::path film = home_.root() / "film.mp4";
    const Json started = tool("start_export", {{"projectId", kProjectId}, {"outputPath", film.string()}});
    Json job;
    // start_export answers with a job id while the export goes on, so get_export is asked again
    // until the status is no longer "running", for at most 120 seconds. The last answer stays in
    // job for the check that follows.
    ASSERT_TRUE(poll_until(
        [&] {
            job = tool("get_export", {{"jobId", started["id"]}});
            return job["status"] != "running";
        },
        std::chrono::seconds(120)));
    ASSERT_EQ(job["status"], "done") << job;
    // At 0.5 seconds the caption has not begun and the plain blue picture has no whitish pixel in
    // rows 300 to 350. Pixels found there at 1.5 seconds must therefore come from the caption.
    EXPECT_EQ(decode_picture(film, 640, 360, 0.5).count_in_rows(300, 350, is_whitish), 0u);
    // Two small glyphs at this size: a few dozen white pixels.
    EXPECT_GT(decode_picture(film, 640, 360, 1.5).count_in_rows(300, 350, is_whitish), 10u);

    // A cover, set in the cover fonts.
    tool("set_cover", {{"projectId", kProjectId}, {"expectedRevision", revision(project)}, {"cover", test_cover(640, 360)}});
    const fs::path cover = home_.root() / "cover.png";
    EXPECT_EQ(tool("export_cover", {{"projectId", kProjectId}, {"outputPath", cover.string()}})["output"], cover.string());
    EXPECT_EQ(ffprobe_json(cover)["streams"][0]["width"], 640);

    // An animation, drawn by the installed renderer.
    const Json saved = tool("save_graphic", {{"projectId", kProjectId},
                                             {"expectedRevision", revision(project)},
                                             {"template", "title"},
                                             {"params", {{"text", "开场"}}},
                                             {"at", 0u},
                                             {"duration", 1u}});
    // The save answers with the folder of drawn frames. Frame numbers start at zero and are padded
    // to six digits, so the first file is frame-000000.png.
    const fs::path frames = saved["asset"]["graphic"]["framesPath"].get<std::string>();
    EXPECT_TRUE(fs::is_regular_file(frames / "thumbnail.png"));
    EXPECT_TRUE(fs::is_regular_file(frames / "frame-000000.png"));
}

}  // namespace
}  // namespace vantrel::testing
