// The window is a module the program opens only for the desktop: a
// command-line run maps none of GTK and WebKitGTK, and a program without its
// module says why it cannot show the window.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(WindowModule, ACommandLineRunMapsNoneOfTheWindowsLibraries) {
    TempHome home;
    SpawnedProgram server({"mcp"});
    server.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    ASSERT_EQ(server.read_line(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    const std::string maps = read_text(fs::path("/proc") / std::to_string(server.pid()) / "maps");
    ASSERT_NE(maps.find("libstdc++"), std::string::npos) << maps;
    for (const char* library : {"libwebkit2gtk-4.1", "libjavascriptcoregtk", "libgtk-3", "vantrel-window.so"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
    server.finish();
}

TEST(WindowModule, WithoutItTheDesktopStartFailsWithTheLoadersReason) {
    TempHome home;
    TempDir folder;
    const fs::path program = folder.path() / "vantrel";
    std::error_code linked;
    fs::create_hard_link(kVantrelProgram, program, linked);
    if (linked) fs::copy_file(kVantrelProgram, program);
    const Finished finished = run_program({}, program.string());
    EXPECT_EQ(finished.status, 1);
    EXPECT_TRUE(finished.err.starts_with("vantrel desktop failed: ")) << finished.err;
    EXPECT_NE(finished.err.find((folder.path() / "vantrel-window.so").string()), std::string::npos) << finished.err;
    EXPECT_FALSE(fs::exists(home.data_dir())) << "the start went past the module";
}

}  // namespace
}  // namespace vantrel::testing
