/*
 * Runs the command-line program as a separate process and checks its exit status together with
 * what it writes to standard output and standard error. Commands that succeed print their result
 * with status 0, while ordinary failures print one JSON error object on standard error and end
 * with status 1. Tests that need several steps use several runs, which share nothing but the files
 * under the fixture's home. Environment overrides and scripted tools therefore have to be in place
 * before the run that should see them.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "base/json.h"
#include "tests/support/imported_clip.h"
#include "tests/support/media_files.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_ffmpeg.h"
#include "tests/support/shell_script.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tools/tool_catalog.h"

namespace vantrel::testing {
namespace {

class LegacyCli : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so stored projects and settings last
    // from one run to the next within a test but not beyond it.
    TempHome home_;
};

TEST_F(LegacyCli, WordsPrintTheirOutputsAndFailuresAsErrorObjects) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    // Surplus words after a complete command are ignored, and a tool runs the same with or without
    // the leading "tool". Where two things are missing, the project ID is reported first: "agent
    // codex" lacks both ID and message and names the ID, while "agent codex p" gets as far as the
    // message.
    const Case cases[] = {
        {{"--version"}, 0, "vantrel 0.10.15\n", ""},
        {{"--version", "extra"}, 0, "vantrel 0.10.15\n", ""},
        {{"list"}, 0, "[]\n", ""},
        {{"list", "more", "words"}, 0, "[]\n", ""},
        {{"tool", "list_projects"}, 0, "[]\n", ""},
        {{"tool", "list_projects", "{}", "ignored"}, 0, "[]\n", ""},
        {{"list_projects"}, 0, "[]\n", ""},
        {{"tool"}, 1, "", "{\"error\":\"需要工具名\"}\n"},
        {{"no_such_tool", "{}"}, 1, "", "{\"error\":\"未知工具 no_such_tool\"}\n"},
        {{"projects-directory", "/a", "/b"}, 1, "", "{\"error\":\"用法：vantrel projects-directory [绝对路径 | --default]\"}\n"},
        {{"acp"}, 1, "", "{\"error\":\"ACP requires VANTREL_PROJECT\"}\n"},
        {{"agent"}, 1, "", "{\"error\":\"需要项目 ID\"}\n"},
        {{"agent", "codex"}, 1, "", "{\"error\":\"需要项目 ID\"}\n"},
        {{"agent", "codex", "p"}, 1, "", "{\"error\":\"需要消息\"}\n"},
        {{"agent", "snapshot"}, 1, "", "{\"error\":\"需要项目 ID\"}\n"},
    };
    // The "acp" row expects the complaint about this variable, so a value inherited from the
    // developer's shell would change its result.
    ScopedEnv no_project("VANTREL_PROJECT", std::nullopt);
    for (const auto& c : cases) {
        // The failure messages below use args.front(), so a row needs at least one argument. The
        // run without arguments is checked in its own test.
        const Finished finished = run_program(c.args);
        EXPECT_EQ(finished.status, c.status) << c.args.front();
        EXPECT_EQ(finished.out, c.out) << c.args.front();
        EXPECT_EQ(finished.err, c.err) << c.args.front();
    }
}

TEST_F(LegacyCli, StockProvidersShowThatAVariableHoldsACredentialButNeverTheCredential) {
    // No session bus: the keyring of whoever runs the tests stays out of it.
    ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_.root() / "no-bus").string());
    // Clearing comes before the one key is set. In the other order the key could be cleared again
    // and pixabay would report false.
    StockVariablesUnset variables;
    // The search below looks for the key without its surrounding spaces, so it finds a leak
    // whether or not the program trimmed the value.
    ScopedEnv key("VANTREL_STOCK_PIXABAY_API_KEY", "  k-secret  ");
    const Finished listed = run_program({"tool", "list_stock_providers"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.find("k-secret"), std::string::npos) << listed.out;
    const Json list = MUST(parse_json(listed.out));
    std::vector<std::string> providers;
    for (const Json& entry : list) providers.push_back(entry["provider"]);
    EXPECT_EQ(providers, (std::vector<std::string>{"openverse", "pexels", "pixabay", "unsplash", "freesound"}));
    // Positions follow the provider order checked above: 2 is pixabay, whose variable is set, and
    // 1 is pexels, whose variable is not.
    EXPECT_EQ(list[2]["hasApiKey"], true);
    EXPECT_EQ(list[1]["hasApiKey"], false);
}

TEST_F(LegacyCli, AgentStatusPrintsTheCatalogueOnOneLine) {
    TempDir empty_bin;
    // An empty folder as the whole PATH hides adapters installed on the machine, which would
    // otherwise turn some "available" values to true.
    ScopedEnv path("PATH", empty_bin.path().string());
    const Finished bare = run_program({"agent", "status"});
    EXPECT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.out, R"([{"id":"viz","available":true,"detail":"内置 Ziz · 使用 Vantrel 账户额度"},)"
                        R"({"id":"codex","available":false,"detail":"需要 codex-acp 适配器及 Codex 登录"},)"
                        R"({"id":"claude","available":false,"detail":"需要 claude-agent-acp 适配器及 Claude 登录"},)"
                        R"({"id":"kimi","available":false,"detail":"需要 Kimi CLI，使用 kimi acp"}])"
                        "\n");

    const auto claude = write_script(empty_bin.path() / "claude-agent-acp", "exit 0");
    write_text(home_.data_dir() / "settings.json", R"({"claudeAcpPath":")" + claude.string() + R"("})");
    const Finished configured = run_program({"agent", "status"});
    EXPECT_EQ(configured.status, 0) << configured.err;
    // Cuts off the closing line feed. If the output were empty, the size would wrap round and
    // substr would still return an empty string instead of throwing.
    const Json list = MUST(parse_json(configured.out.substr(0, configured.out.size() - 1)));
    EXPECT_EQ(to_compact_json(list[2]),
              R"({"id":"claude","available":true,"detail":"ACP · )" + claude.string() + R"("})");
}

TEST_F(LegacyCli, EveryLegacyWordCreatesTheDataDirectoryFirst) {
    // Without this check a folder already present before the run would make the test pass for the
    // wrong reason.
    ASSERT_FALSE(std::filesystem::exists(home_.data_dir()));
    EXPECT_EQ(run_program({"--version"}).status, 0);
    for (const char* folder : {"projects", "jobs", "agent-workspaces", "models", "skills"})
        EXPECT_TRUE(std::filesystem::is_directory(home_.data_dir() / folder)) << folder;
}

TEST_F(LegacyCli, BadJsonArgumentsFailWithTheParserMessage) {
    // A lone brace is incomplete JSON. The wording of the message is left open; it only has to be
    // a non-empty string.
    const Finished finished = run_program({"list_projects", "{"});
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.out, "");
    auto error = parse_json(finished.err);
    ASSERT_TRUE(error.ok()) << finished.err;
    EXPECT_FALSE((*error)["error"].get<std::string>().empty());
}

TEST_F(LegacyCli, ToolsPrintsTheCatalogueOnOneLine) {
    const Finished finished = run_program({"tools"});
    ASSERT_EQ(finished.status, 0);
    // The first line feed must also be the last character, which rules out a catalogue spread over
    // several lines.
    ASSERT_EQ(finished.out.find('\n'), finished.out.size() - 1);
    auto catalog = parse_json(finished.out);
    ASSERT_TRUE(catalog.ok());
    // The expected value is built inside the test process, so adding a tool needs no edit here.
    EXPECT_EQ(*catalog, tools::build_tool_catalog());
}

TEST_F(LegacyCli, ProjectsDirectoryPrintsTheStorageInformation) {
    const Finished finished = run_program({"projects-directory"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    auto storage = parse_json(finished.out);
    ASSERT_TRUE(storage.ok());
    EXPECT_EQ((*storage)["defaultDirectory"], (home_.data_dir() / "projects").string());
    // Searches the raw text, because parsing would throw away the line breaks and the two-space
    // indent.
    EXPECT_NE(finished.out.find("\n  \"directory\""), std::string::npos) << "pretty JSON";
}

TEST_F(LegacyCli, ProjectsDirectoryMovesNewProjectsAndBackToTheDefault) {
    const auto chosen = home_.root() / "elsewhere";
    const Finished moved = run_program({"projects-directory", chosen.string()});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(parse_json(moved.out).value()["directory"], chosen.string());
    // The chosen folder was set by an earlier process, so this run finds it only if the setting
    // was stored.
    ASSERT_EQ(run_program({"tool", "create_project", R"({"name":"moved"})"}).status, 0);
    EXPECT_FALSE(std::filesystem::is_empty(chosen)) << "the new project lives in the chosen folder";

    const Finished relative = run_program({"projects-directory", "relative/dir"});
    EXPECT_EQ(relative.status, 1);
    EXPECT_EQ(relative.err, "{\"error\":\"项目保存位置必须为绝对路径\"}\n");

    const Finished restored = run_program({"projects-directory", "--default"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    const Json storage = parse_json(restored.out).value();
    EXPECT_EQ(storage["directory"], storage["defaultDirectory"]);
}

TEST_F(LegacyCli, StartUpFaultsAndTheDesktopStart) {
    // The bytes FF and FE never occur in valid UTF-8. Status 101 sets this start-up fault apart
    // from the status 1 of ordinary errors.
    const Finished not_utf8 = run_program({"list", "\xff\xfe"});
    EXPECT_EQ(not_utf8.status, 101);
    EXPECT_NE(not_utf8.err.find("UTF-8"), std::string::npos);
    EXPECT_EQ(not_utf8.out, "");

    const Finished desktop = run_program({});
    EXPECT_EQ(desktop.status, 1);
    EXPECT_NE(desktop.err.find("desktop"), std::string::npos);

    // One empty argument is a command-line run: a tool with an empty name.
    EXPECT_EQ(run_program({""}).err, "{\"error\":\"未知工具 \"}\n");
}

TEST_F(LegacyCli, InterruptedLegacyRunEndsQuietlyWithSuccess) {
    for (int number : {SIGINT, SIGTERM}) {
        SpawnedProgram server({"mcp"});
        server.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
        // The answer proves that the server is up and serving before the signal is sent. A signal
        // during start-up could end the process in another way.
        ASSERT_EQ(server.read_line(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
        server.signal(number);
        const Finished finished = server.finish(false);
        EXPECT_EQ(finished.status, 0) << number;
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(finished.err, "");
    }
}

// Builds the tool's JSON by plain joining: "p" and /tmp/o.mp4 give
// {"projectId":"p","outputPath":"/tmp/o.mp4"}. Nothing is escaped, so neither value may contain a
// quote or a backslash.
std::string export_arguments(const std::string& project_id, const std::filesystem::path& output) {
    return R"({"projectId":")" + project_id + R"(","outputPath":")" + output.string() + "\"}";
}

TEST_F(LegacyCli, ImportAndExportWaitForTheJobAndPrintItsRecord) {
    TempDir media;
    const std::string project_id = import_clip(make_video_clip(media.path() / "clip.mp4"));
    ASSERT_FALSE(project_id.empty());
    const auto output = media.path() / "out.mp4";
    const Finished exported = run_program({"tool", "start_export", export_arguments(project_id, output)});
    ASSERT_EQ(exported.status, 0) << exported.err;
    auto record = parse_json(exported.out);
    ASSERT_TRUE(record.ok()) << exported.out;
    // The run has already ended, so "done" shows that it waited for the job and did not just print
    // the record of a job newly queued.
    EXPECT_EQ((*record)["status"], "done");
    EXPECT_EQ((*record)["kind"], "export");
    EXPECT_TRUE(std::filesystem::file_size(output) > 0);
}

TEST_F(LegacyCli, JobThatFailsEndsTheRunWithItsErrorAsJson) {
    TempDir media;
    const std::string project_id = import_clip(make_video_clip(media.path() / "clip.mp4"));
    // Put in place after the import, so only the export meets the failing encoder. Its "boom" is
    // looked for in the error below.
    ScriptedFfmpeg ffmpeg(media.path(), "echo boom >&2; exit 1");
    const Finished exported = run_program({"tool", "start_export", export_arguments(project_id, media.path() / "o.mp4")});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.out, "");
    auto error = parse_json(exported.err);
    ASSERT_TRUE(error.ok()) << exported.err;
    // A text error keeps its JSON quotes.
    const std::string text = (*error)["error"].get<std::string>();
    // The printed object holds "\"...boom...\"": parsing removes the outer quotes, and the inner,
    // escaped pair must still be there.
    EXPECT_TRUE(text.starts_with("\"") && text.ends_with("\"")) << text;
    EXPECT_NE(text.find("boom"), std::string::npos) << text;
}

TEST_F(LegacyCli, InterruptedJobWaitStopsTheJobAndEndsQuietly) {
    TempDir media;
    const std::string project_id = import_clip(make_video_clip(media.path() / "clip.mp4"));
    // With exec, sleep takes over the shell's process ID, so a signal to that ID reaches the
    // sleeping process itself and leaves no child behind.
    ScriptedFfmpeg ffmpeg(media.path(), "exec sleep 120");
    SpawnedProgram run({"tool", "start_export", export_arguments(project_id, media.path() / "o.mp4")});
    // The signal must arrive while the job is running. Sent earlier, it could end the program
    // before there was an FFmpeg to stop.
    ASSERT_TRUE(poll_until([&] { return !ffmpeg.pids().empty(); }));
    run.signal(SIGINT);
    const Finished finished = run.finish(false);
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err, "");
    // Signal 0 delivers nothing and only asks whether the process exists. An ended process still
    // counts until it has been reaped, hence the polling.
    EXPECT_TRUE(poll_until([&] { return ::kill(ffmpeg.pids().front(), 0) != 0; })) << "the job's FFmpeg got SIGTERM";
}

}  // namespace
}  // namespace vantrel::testing
