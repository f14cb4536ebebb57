/*
 * Finds a usable Node for an agent's adapter and puts its folder at the front of the child's PATH,
 * checked through the environment entries left in a ProcessSpec. Fake node programs write each
 * probe to a log, so the tests can see which candidates were tried and in what order: the
 * configured path, then PATH, then the Codex runtime under the home folder. Codex may get a
 * CODEX_PATH entry as well. An entry missing from the spec means that the preparation left that
 * variable alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "agent/agent_node_runtime.h"
#include "base/runtime.h"
#include "tests/support/bare_machine.h"
#include "tests/support/child_processes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {
namespace fs = std::filesystem;
using testing::BareMachine;

// Relative to the home folder; the tests put a node there as the last candidate.
const char* const kCodexRuntimeNode = ".cache/codex-runtimes/codex-primary-runtime/dependencies/node/bin/node";

// The value the command gives the child for `name`, if it sets one; fails
// the test when it is given twice.
std::optional<std::string> child_env(const ProcessSpec& spec, const std::string& name) {
    std::optional<std::string> found;
    int seen = 0;
    for (const auto& [key, value] : spec.environment) {
        if (key != name) continue;
        ++seen;
        found = value;
    }
    // Two entries with one name would leave it unclear which the child sees, so replacing a
    // variable must not add a second entry.
    EXPECT_LE(seen, 1) << name;
    return found;
}

Result<void> prepare(std::string_view id, ProcessSpec& spec) { return block_on(prepare_agent_node_runtime(id, spec)); }

ProcessSpec adapter_command() { return ProcessSpec{.program = "/bin/true"}; }

// A fake node that notes every probe in `log`.
std::string noted(const fs::path& log, const std::string& then) {
    // The shell expands $0 and $* when the fake runs, so the log gets the program's path and its
    // arguments, here `--version`. The log path stands in single quotes and must not contain one
    // itself. `then` decides how the probe ends.
    return "echo \"$0 $*\" >> '" + log.string() + "'; " + then;
}

TEST(PrepareAgentNodeRuntime, PassesOverFailingAndSlowCandidatesAndPutsTheUsableOnesFolderFirst) {
    const BareMachine machine;
    const fs::path probes = machine.root() / "probes";
    const fs::path slow_pid = machine.root() / "slow.pid";
    // The configured node is tried first but exits with 1, so the search has to go on.
    const fs::path failing = machine.install(machine.root() / "configured" / "node", noted(probes, "exit 1"));
    machine.write_settings(R"({"agentNodePath":")" + failing.string() + R"("})");
    // Would answer after 3 s, too late: taking it would mean the probe was
    // not given up at 2 s.
    const fs::path slow = machine.install(
        machine.bin() / "node", noted(probes, "echo $$ > '" + slow_pid.string() + "'; exec /bin/sleep 3"));
    const fs::path usable = machine.install(machine.home() / kCodexRuntimeNode, noted(probes, "exit 0"));

    ProcessSpec spec = adapter_command();
    // An entry that is already there must be replaced. The value expected below holds no "/stale",
    // and child_env would report a second PATH.
    spec.environment.emplace_back("PATH", "/stale");
    ASSERT_TRUE(prepare("claude", spec).ok());
    // The node folder comes first, followed by the PATH of this process, which on the bare machine
    // is just its bin folder.
    EXPECT_EQ(child_env(spec, "PATH"), usable.parent_path().string() + ":" + machine.bin().string());
    EXPECT_EQ(testing::read_text(probes),
              failing.string() + " --version\n" + slow.string() + " --version\n" + usable.string() + " --version\n");
    // The script writes $$ and then uses exec, so the recorded pid is that of the sleep itself.
    // Giving up on a probe must also end and reap its process, not just stop waiting for it.
    const pid_t slow_probe = testing::wait_for_pid_file(slow_pid);
    EXPECT_TRUE(testing::reaped_and_gone(slow_probe));
    EXPECT_FALSE(child_env(spec, "CODEX_PATH"));
}

TEST(PrepareAgentNodeRuntime, TheFirstUsableCandidateEndsTheSearch) {
    const BareMachine machine;
    const fs::path probes = machine.root() / "probes";
    const fs::path first = machine.install(machine.bin() / "node", noted(probes, "exit 0"));
    machine.install(machine.home() / kCodexRuntimeNode, noted(probes, "exit 0"));
    ProcessSpec spec = adapter_command();
    ASSERT_TRUE(prepare("codex", spec).ok());
    // The folder is put in front even when PATH already has it, hence the same folder twice.
    EXPECT_EQ(child_env(spec, "PATH"), machine.bin().string() + ":" + machine.bin().string());
    // A single line in the log: the second node would also have passed but was not probed.
    EXPECT_EQ(testing::read_text(probes), first.string() + " --version\n");
}

TEST(PrepareAgentNodeRuntime, WithoutAnInheritedPathTheChildGetsTheNodeFolderAlone) {
    const BareMachine machine;
    // Removes PATH after the machine has been set up. The result must then have no colon at its
    // end, since an empty PATH entry means the current directory.
    testing::ScopedEnv no_path("PATH", std::nullopt);
    const fs::path usable = machine.install(machine.home() / kCodexRuntimeNode);
    ProcessSpec spec = adapter_command();
    ASSERT_TRUE(prepare("claude", spec).ok());
    EXPECT_EQ(child_env(spec, "PATH"), usable.parent_path().string());
}

TEST(PrepareAgentNodeRuntime, NoUsableNodeLeavesThePathAlone) {
    const BareMachine machine;
    // Neither candidate works: the configured file does not exist and the one on PATH exits with
    // 1. That is still a success, with nothing added to the spec.
    machine.install(machine.bin() / "node", "exit 1");
    machine.write_settings(R"({"agentNodePath":")" + (machine.root() / "missing-node").string() + R"("})");
    for (const char* id : {"codex", "claude"}) {
        ProcessSpec spec = adapter_command();
        ASSERT_TRUE(prepare(id, spec).ok()) << id;
        EXPECT_TRUE(spec.environment.empty()) << id;
    }
}

TEST(PrepareAgentNodeRuntime, TheBuiltInAgentAndKimiNeedNoNode) {
    const BareMachine machine;
    const fs::path probes = machine.root() / "probes";
    // This node would pass, so an untouched spec alone could not tell "not needed" from "not
    // found". The absent log below shows that no probe ran.
    machine.install(machine.bin() / "node", noted(probes, "exit 0"));
    for (const char* id : {"viz", "kimi"}) {
        ProcessSpec spec = adapter_command();
        ASSERT_TRUE(prepare(id, spec).ok()) << id;
        EXPECT_TRUE(spec.environment.empty()) << id;
    }
    EXPECT_FALSE(fs::exists(probes));
}

TEST(PrepareAgentNodeRuntime, AUsableNodeInAFolderWithAColonFails) {
    const BareMachine machine;
    // A colon separates PATH entries and cannot be escaped, so this folder would be read as two.
    // The node itself works; joining the value is what fails.
    const fs::path node = machine.install(machine.root() / "a:b" / "node");
    machine.write_settings(R"({"agentNodePath":")" + node.string() + R"("})");
    ProcessSpec spec = adapter_command();
    const Result<void> prepared = prepare("claude", spec);
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().message(), "path segment contains separator `:`");
    // The failure comes before the spec is changed, so no partial PATH is left in it.
    EXPECT_FALSE(child_env(spec, "PATH"));
}

TEST(PrepareAgentNodeRuntime, CodexPathPointsAtTheInstalledCodexUnlessInherited) {
    const BareMachine machine;
    // Nothing is installed yet, so the first call shows that CODEX_PATH is not set to a file that
    // does not exist.
    ProcessSpec none = adapter_command();
    ASSERT_TRUE(prepare("codex", none).ok());
    EXPECT_FALSE(child_env(none, "CODEX_PATH"));

    const fs::path codex = machine.install(machine.adapters() / "codex");
    ProcessSpec installed = adapter_command();
    ASSERT_TRUE(prepare("codex", installed).ok());
    EXPECT_EQ(child_env(installed, "CODEX_PATH"), codex.string());

    // The codex program is still installed here; only the id keeps the variable out.
    ProcessSpec other_kind = adapter_command();
    ASSERT_TRUE(prepare("claude", other_kind).ok());
    EXPECT_FALSE(child_env(other_kind, "CODEX_PATH"));

    // With the variable already in this process, the spec gets no entry of its own, so the user's
    // choice is not overridden by the installed copy.
    testing::ScopedEnv inherited("CODEX_PATH", "/elsewhere/codex");
    ProcessSpec kept = adapter_command();
    ASSERT_TRUE(prepare("codex", kept).ok());
    EXPECT_FALSE(child_env(kept, "CODEX_PATH"));
}

}  // namespace
}  // namespace vantrel::agent
