/*
 * Decides which program and arguments start an agent of a given id, checked against a machine that
 * holds only what a test puts there. The table test builds a new BareMachine for a row, lets the
 * row's setup write settings and install programs, then calls resolve_agent_launch and compares
 * the program, the arguments or the error text. Together the rows fix the order of places: a
 * configured path, then kimi's home folder, then the data directory, then PATH. A second test
 * checks that the settings are read anew at a later call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "agent/agent_launch.h"
#include "base/executable_path.h"
#include "tests/support/bare_machine.h"

namespace vantrel::agent {
namespace {
namespace fs = std::filesystem;
using testing::BareMachine;

TEST(ResolveAgentLaunch, FindsEachKindsProgramInItsOrderOfPlaces) {
    const fs::path self = *current_executable_path();
    // One row of the table. `setup` runs on the new machine before the launch is resolved, and
    // `program` is relative to that machine's root, whose location is known only then.
    struct Case {
        const char* name;
        std::function<void(const BareMachine&)> setup;
        const char* id;
        // Under the machine's root; "" for this executable.
        fs::path program;
        std::vector<std::string> args;
        // Null means the launch must succeed; otherwise this is the exact message expected, and
        // `program` and `args` are not looked at.
        const char* error;
    };
    // Also used by the row with the id "Codex". There the adapter is in place, so the failure can
    // come only from the spelling of the id.
    const auto installed_codex = [](const BareMachine& m) { m.install(m.adapters() / "codex-acp"); };
    const Case cases[] = {
        {"an empty text setting is passed over",
         [&](const BareMachine& m) {
             m.write_settings(R"({"codexAcpPath":""})");
             installed_codex(m);
         },
         "codex", "data/agents/node_modules/.bin/codex-acp", {}, nullptr},
        {"a number setting is passed over",
         [](const BareMachine& m) {
             m.write_settings(R"({"codexAcpPath":5})");
             m.install(m.bin() / "codex-acp");
         },
         "codex", "bin/codex-acp", {}, nullptr},
        {"settings that are not an object hold no keys",
         [](const BareMachine& m) {
             m.write_settings(R"(["codexAcpPath"])");
             m.install(m.bin() / "codex-acp");
         },
         "codex", "bin/codex-acp", {}, nullptr},
        {"a configured link to a regular file is taken as written",
         [](const BareMachine& m) {
             const fs::path target = m.install(m.root() / "real" / "claude-agent-acp");
             // The expected program is the link itself, not its target: the check follows the
             // link, but the path is handed on unresolved.
             fs::create_symlink(target, m.root() / "claude-link");
             m.write_settings(R"({"claudeAcpPath":")" + (m.root() / "claude-link").string() + R"("})");
             m.install(m.adapters() / "claude-agent-acp");
         },
         "claude", "claude-link", {}, nullptr},
        {"a configured dangling link is refused",
         [](const BareMachine& m) {
             // The link exists but its target does not, which counts as a missing program.
             fs::create_symlink(m.root() / "missing", m.root() / "claude-link");
             m.write_settings(R"({"claudeAcpPath":")" + (m.root() / "claude-link").string() + R"("})");
         },
         "claude", "", {}, "配置的 ACP 程序不存在"},
        {"a configured folder is refused although an adapter is installed",
         [](const BareMachine& m) {
             // A configured path that is not a regular file is an error, even with good copies in
             // both other places. Falling back is kept for settings that count as unset: empty
             // text, a number, or settings that are not an object.
             m.write_settings(R"({"claudeAcpPath":")" + m.root().string() + R"("})");
             m.install(m.adapters() / "claude-agent-acp");
             m.install(m.bin() / "claude-agent-acp");
         },
         "claude", "", {}, "配置的 ACP 程序不存在"},
        {"kimi in the home folder wins over the data directory and PATH",
         [](const BareMachine& m) {
             // All three places hold a kimi, so the result shows which one is tried first. The
             // next row drops the home folder and ranks the remaining two.
             m.install(m.home() / ".kimi-code/bin/kimi");
             m.install(m.adapters() / "kimi");
             m.install(m.bin() / "kimi");
         },
         "kimi", "home/.kimi-code/bin/kimi", {"acp"}, nullptr},
        {"the data directory wins over PATH",
         [](const BareMachine& m) {
             m.install(m.adapters() / "kimi");
             m.install(m.bin() / "kimi");
         },
         "kimi", "data/agents/node_modules/.bin/kimi", {"acp"}, nullptr},
        {"a configured kimi wins over its home folder",
         [](const BareMachine& m) {
             m.install(m.home() / ".kimi-code/bin/kimi");
             // install returns the path of the new program, so the setting names a file that
             // really exists.
             m.write_settings(R"({"kimiPath":")" + m.install(m.root() / "mine" / "kimi").string() + R"("})");
         },
         "kimi", "mine/kimi", {"acp"}, nullptr},
        {"a folder where the adapter should be is passed over",
         [](const BareMachine& m) {
             // A folder with the adapter's name must not end the search; only the copy on PATH can
             // be run.
             fs::create_directories(m.adapters() / "codex-acp");
             m.install(m.bin() / "codex-acp");
         },
         "codex", "bin/codex-acp", {}, nullptr},
        {"viz", [](const BareMachine&) {}, "viz", "", {"acp"}, nullptr},
        {"goose", [](const BareMachine&) {}, "goose", "", {"acp"}, nullptr},
        {"builtin", [](const BareMachine&) {}, "builtin", "", {"acp"}, nullptr},
        {"ids are compared byte for byte", installed_codex, "Codex", "", {}, "不支持的 Agent"},
        {"an empty id", [](const BareMachine&) {}, "", "", {}, "不支持的 Agent"},
        {"nothing installed", [](const BareMachine&) {}, "codex", "", {},
         "未找到 codex-acp，请在设置中选择可执行文件"},
        {"nothing installed for kimi", [](const BareMachine&) {}, "kimi", "", {},
         "未找到 kimi，请在设置中选择可执行文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so programs and settings of an earlier row cannot decide a
        // later one.
        const BareMachine machine;
        c.setup(machine);
        const Result<AgentLaunch> launch = resolve_agent_launch(c.id);
        if (c.error) {
            ASSERT_FALSE(launch.ok());
            EXPECT_EQ(launch.error().message(), c.error);
            // A failed Result has no value, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(launch.ok()) << launch.error().message();
        // An empty `program` stands for this executable: viz, goose and builtin are served by the
        // running program itself, started with "acp".
        EXPECT_EQ(launch->program, c.program.empty() ? self : machine.root() / c.program);
        EXPECT_EQ(launch->args, c.args);
    }
}

TEST(ResolveAgentLaunch, SeesAChangedSettingAtTheNextCall) {
    const BareMachine machine;
    // Asks once while nothing is installed. If this failure or the missing setting were
    // remembered, the last call would fail too.
    EXPECT_FALSE(resolve_agent_launch("claude").ok());
    const fs::path program = machine.install(machine.root() / "claude-agent-acp");
    machine.write_settings(R"({"claudeAcpPath":")" + program.string() + R"("})");
    EXPECT_EQ(MUST(resolve_agent_launch("claude")).program, program);
}

}  // namespace
}  // namespace vantrel::agent
