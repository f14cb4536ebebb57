// Opening addresses, folders and files with the desktop's programs: GIO's
// default handlers (a recording program registered through mimeapps.list in
// temporary XDG folders) and the file manager on the session bus.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/write_file.h"
#include "tests/shell/file_manager_stand_in.h"
#include "tests/shell/file_uri.h"
#include "tests/shell/page_calls.h"
#include "tests/shell/shell_harness.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/job_records.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// The default program for web addresses and folders writes each argument it
// gets as a line of a file.
class RecordingHandler {
public:
    RecordingHandler()
        : config_("XDG_CONFIG_HOME", (dir_.path() / "config").string()),
          data_("XDG_DATA_HOME", (dir_.path() / "data").string()) {
        const fs::path script = dir_.path() / "record";
        MUST(write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log().string() + "'\n"));
        fs::permissions(script, fs::perms::owner_all);
        fs::create_directories(dir_.path() / "data/applications");
        MUST(write_file(dir_.path() / "data/applications/vantrel-test-recorder.desktop",
                        "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
                            " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;inode/directory;\n"
                            "NoDisplay=true\n"));
        fs::create_directories(dir_.path() / "config");
        MUST(write_file(dir_.path() / "config/mimeapps.list",
                        "[Default Applications]\nx-scheme-handler/https=vantrel-test-recorder.desktop\n"
                        "x-scheme-handler/http=vantrel-test-recorder.desktop\n"
                        "inode/directory=vantrel-test-recorder.desktop\n"));
    }

    fs::path log() const { return dir_.path() / "opened.txt"; }

    // The lines written so far, once there are `count`.
    std::vector<std::string> opened(std::size_t count) const {
        std::vector<std::string> lines;
        poll_until([&] {
            lines.clear();
            const std::string text = read_file_bytes(log()).value_or("");
            for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                lines.push_back(text.substr(start, end - start));
            return lines.size() >= count;
        });
        return lines;
    }

private:
    TempDir dir_;
    ScopedEnv config_;
    ScopedEnv data_;
};

// A file that a finished export job made.
fs::path finished_export(const fs::path& output) {
    MUST(write_file(output, "video"));
    write_job_record(Json{{"kind", "export"}, {"status", "done"}, {"progress", 1.0}, {"output", output.string()}});
    return output;
}

TEST(SystemOpening, AddressesAndFoldersGoToTheDefaultPrograms) {
    TempHome home;
    const RecordingHandler handler;
    TempDir exports;
    const fs::path output = finished_export(exports.path() / "final cut.mp4");
    ShellHarness shell;
    const Json project = shell.eval(invoke("native_call", native_call("createProject", {{"name", "Open"}})));
    ASSERT_EQ(project[0], "resolved") << project;

    const std::string address = "https://example.com/a%20b?c=1#d";
    EXPECT_EQ(shell.eval(invoke("native_call", native_call("openUrl", {{"url", address}}))), (Json{"resolved", nullptr}));
    EXPECT_EQ(shell.eval(invoke("native_call", native_call("openProjectFolder", {{"id", project[1]["id"]}}))),
              (Json{"resolved", nullptr}));
    // No file manager on the bus: the export's folder opens instead.
    EXPECT_EQ(shell.eval(invoke("native_call", native_call("reveal", {{"path", output.string()}}))),
              (Json{"resolved", nullptr}));
    const std::vector<std::string> opened = handler.opened(3);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], address);
    // A program for folders gets local paths.
    EXPECT_TRUE(opened[1].starts_with((home.data_dir() / "projects").string() + "/")) << opened[1];
    EXPECT_EQ(opened[2], exports.path().string());
}

TEST(SystemOpening, AFinishedExportIsShownByTheFileManagerOnTheSessionBus) {
    TempHome home;
    const RecordingHandler handler;
    const FileManagerStandIn file_manager;
    TempDir exports;
    const fs::path output = finished_export(exports.path() / "剪辑 #1.mp4");
    ShellHarness shell;
    EXPECT_EQ(shell.eval(invoke("native_call", native_call("reveal", {{"path", output.string()}}))),
              (Json{"resolved", nullptr}));
    EXPECT_EQ(file_manager.shown(), (std::vector<std::string>{file_uri(output)}));
    EXPECT_FALSE(fs::exists(handler.log())) << "the folder was opened as well";
}

}  // namespace
}  // namespace vantrel::testing
