// The Debian package that `scripts/package --deb` makes of this build: what
// it holds and where, what it depends on, its desktop metadata, and the
// program unpacked from it running with the checkout out of sight.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/support/cover/cover_records.h"
#include "tests/support/installed_program.h"
#include "tests/support/media_probe.h"
#include "tests/support/source_tree.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// `program` is a full path: the spawn does not search the PATH.
Finished run_checked(const std::vector<std::string>& args, const std::string& program) {
    Finished finished = run_program(args, program);
    // This does not stop the test: a failed run is recorded and its output still goes back to the
    // caller.
    EXPECT_EQ(finished.status, 0) << program << ": " << finished.err;
    return finished;
}

// One test, as making the package moves a few hundred megabytes of an
// instrumented build: its name and fields, where its files lie, what it
// depends on, its desktop metadata, and the program unpacked from it.
class DebianPackage : public ::testing::Test {
protected:
    // Builds the package into the temporary home. A failed assertion here keeps the test body from
    // running, so the test never works with an empty package_.
    void SetUp() override {
        const Finished made = run_program({"--deb", "--build-dir", VANTREL_BINARY_DIR, "--output-dir",
                                           (home_.root() / "out").string(), "--fast"},
                                          source_tree_path("scripts/package").string());
        ASSERT_EQ(made.status, 0) << made.err;
        // The script's last line of output is taken as the package's path, whatever it printed
        // before.
        package_ = text_lines(made.out).back();
    }

    std::string field(const std::string& name) const {
        // dpkg-deb -f ends the value with a newline, which has to go before an exact comparison.
        std::string value = run_checked({"-f", package_.string(), name}, "/usr/bin/dpkg-deb").out;
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    void expect_placed_members() const {
        const std::vector<std::string> members = text_lines(run_checked({"-c", package_.string()}, "/usr/bin/dpkg-deb").out);
        std::vector<std::string> paths;
        for (const std::string& member : members) {
            // Each listing line has the mode, owner, size and date in front of the path. The cut
            // drops the space and the dot, so " ./opt/vantrel/" becomes "/opt/vantrel/". A
            // symbolic link keeps its " -> target" at the end.
            const std::size_t start = member.find(" ./");
            // A failed assertion leaves only this helper; the calling test goes on.
            ASSERT_NE(start, std::string::npos) << member;
            paths.push_back(member.substr(start + 2));
            const std::string& path = paths.back();
            // The parent folders must match exactly, so a file placed straight in /opt or /usr is
            // reported.
            const bool placed = path.starts_with("/opt/vantrel/") || path.starts_with("/usr/bin/") ||
                                path.starts_with("/usr/share/") || path == "/" || path == "/opt/" || path == "/usr/";
            EXPECT_TRUE(placed) << member;
            // A path containing the temporary home would mean that the place where the package was
            // built had leaked into its layout.
            EXPECT_EQ(path.find(home_.root().string()), std::string::npos) << member;
        }
        // Compares by prefix, so a folder name ending in "/" finds anything below it, which the
        // check for ajv depends on.
        const auto holds = [&](const std::string& path) {
            return std::ranges::any_of(paths, [&](const std::string& held) { return held.starts_with(path); });
        };
        for (const char* path :
             {"/opt/vantrel/vantrel", "/opt/vantrel/vantrel-window.so", "/opt/vantrel/bin/motion/render.mjs",
              "/opt/vantrel/fonts/NotoSansSC-Bold.otf", "/usr/share/applications/app.vantrel.desktop",
              "/usr/share/metainfo/app.vantrel.desktop.metainfo.xml",
              "/usr/share/icons/hicolor/256x256/apps/app.vantrel.desktop.png", "/usr/share/doc/vantrel/copyright",
              "/usr/share/doc/vantrel/changelog.gz", "/usr/share/lintian/overrides/vantrel"})
            EXPECT_TRUE(holds(path)) << path;
        // The renderer's test-only packages stay behind.
        EXPECT_FALSE(holds("/opt/vantrel/bin/motion/node_modules/ajv/"));
        const auto launcher = std::ranges::find_if(members, [](const std::string& member) {
            return member.find(" ./usr/bin/vantrel -> ") != std::string::npos;
        });
        // Must come before the dereference below: without a launcher, find_if returns the end
        // iterator.
        ASSERT_NE(launcher, members.end());
        EXPECT_TRUE(launcher->ends_with(" -> /opt/vantrel/vantrel")) << *launcher;
    }

    TempHome home_;
    fs::path package_;
};

TEST_F(DebianPackage, HoldsTheProgramWhereDebianLooksDependsOnWhatItUsesAndRunsUnpacked) {
    EXPECT_EQ(package_.filename(), std::string("vantrel_") + VANTREL_VERSION + "_amd64.deb");
    EXPECT_EQ(field("Package"), "vantrel");
    EXPECT_EQ(field("Version"), VANTREL_VERSION);
    EXPECT_EQ(field("Architecture"), "amd64");
    expect_placed_members();

    // From the program's own libraries and the window module's, then what it
    // starts or opens by name.
    const std::string depends = field("Depends");
    // These are substring matches, so a package name with a suffix, such as libcurl4t64, passes
    // too.
    for (const char* package : {"libc6", "libstdc++6", "libcurl4", "libgtk-3-0", "libwebkit2gtk-4.1-0", "ffmpeg",
                                "nodejs", "webp-pixbuf-loader", "fonts-noto-cjk", "gstreamer1.0-libav"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;

    const fs::path root = home_.root() / "root";
    // -x only unpacks the files: nothing is installed and no maintainer script runs, so the test
    // needs no root rights.
    run_checked({"-x", package_.string(), root.string()}, "/usr/bin/dpkg-deb");
    const fs::path entry = root / "usr/share/applications/app.vantrel.desktop";
    // The newlines on both sides make this match the whole Exec line, so extra arguments or a
    // longer path would fail.
    EXPECT_NE(read_text(entry).find("\nExec=/opt/vantrel/vantrel\n"), std::string::npos) << read_text(entry);
    run_checked({entry.string()}, "/usr/bin/desktop-file-validate");
    // --no-net stops the validator from looking up the metadata's links, so the result does not
    // depend on a network.
    run_checked({"validate", "--no-net", (root / "usr/share/metainfo/app.vantrel.desktop.metainfo.xml").string()},
                "/usr/bin/appstreamcli");

    // The skip comes only after the package's contents and metadata have been checked, so those
    // checks count on machines without such namespaces as well.
    if (!checkout_can_be_hidden()) GTEST_SKIP() << "no unprivileged mount namespaces here to run it unpacked";
    const fs::path launcher = write_checkout_hiding_launcher(home_.root() / "hidden-checkout");
    const fs::path program = root / "opt/vantrel/vantrel";
    // The launcher is the program started here, and the unpacked binary is its first argument.
    const Finished version = run_checked({program.string(), "--version"}, launcher.string());
    EXPECT_NE(version.out.find(VANTREL_VERSION), std::string::npos) << version.out;

    // Exporting a cover makes the unpacked program do real work on a stored project, beyond
    // printing its version.
    Json document = empty_document();
    document["cover"] = test_cover(640, 360);
    write_project(home_, document);
    const fs::path cover = home_.root() / "cover.png";
    const Finished exported = run_checked(
        {program.string(), "tool", "export_cover",
         to_compact_json(Json{{"projectId", kProjectId}, {"outputPath", cover.string()}})},
        launcher.string());
    EXPECT_NE(exported.out.find(cover.string()), std::string::npos) << exported.out;
    // The width is read from the image itself and must equal the 640 given to test_cover, so a
    // path in the output is not taken as proof.
    EXPECT_EQ(ffprobe_json(cover)["streams"][0]["width"], 640);
}

// A staged install puts every file under DESTDIR once, by the rules of an
// unstaged one: the folder at its prefix, the desktop files in /usr/local.
TEST(StagedInstall, EveryFileLandsUnderDestdirOnce) {
    const TempHome home;
    const fs::path stage = home.root() / "stage";
    const fs::path system_entry = "/usr/local/share/applications/app.vantrel.desktop";
    // The machine may have this entry from a real install, so the test compares its presence
    // before and after instead of requiring that it be absent.
    const bool entry_was_there = fs::exists(system_entry);
    stage_this_build(stage, "/opt/vantrel");

    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage)) {
        const std::string path = fs::relative(entry.path(), stage).string();
        EXPECT_TRUE(path.starts_with("opt") || path.starts_with("usr")) << path;
        // Catches the stage folder being prepended twice: a file at stage/tmp/x/stage/opt would
        // still show "stage" in its relative path.
        EXPECT_EQ(path.find(stage.filename().string()), std::string::npos) << path;
    }
    EXPECT_TRUE(fs::is_regular_file(stage / "opt/vantrel/vantrel"));
    EXPECT_TRUE(fs::is_regular_file(stage / "opt/vantrel/bin/motion/render.mjs"));
    // The entry must name the final prefix, not the staging folder, because the files are meant to
    // be moved out of it.
    EXPECT_NE(read_text(stage / "usr/local/share/applications/app.vantrel.desktop").find("\nExec=/opt/vantrel/vantrel\n"),
              std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(stage / "usr/local/share/metainfo/app.vantrel.desktop.metainfo.xml"));
    EXPECT_TRUE(fs::is_regular_file(stage / "usr/local/share/icons/hicolor/64x64/apps/app.vantrel.desktop.png"));
    EXPECT_EQ(fs::exists(system_entry), entry_was_there);
}

}  // namespace
}  // namespace vantrel::testing
