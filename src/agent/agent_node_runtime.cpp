/*
 * Edits the caller's ProcessSpec before a launch: it may set one variable, then walks the Node.js
 * candidates in order and stops at the first that passes a version probe. The probes run one after
 * another, so three candidates that hang hold up the launch for about six seconds. When none
 * passes, the spec keeps the search path it came with and the result is still a success.
 */
#include "agent/agent_node_runtime.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/agent_kind.h"
#include "base/child_command.h"
#include "base/env.h"
#include "base/files.h"
#include "media/helper_programs.h"
#include "store/data_directory.h"
#include "store/settings.h"

namespace vantrel::agent {
namespace fs = std::filesystem;
namespace {

constexpr auto kNodeProbeTimeout = std::chrono::seconds(2);

void point_codex_path(ProcessSpec& spec) {
    if (env_var("CODEX_PATH")) return;
    const fs::path installed = installed_adapter_path("codex");
    if (names_regular_file(installed)) set_child_env(spec, "CODEX_PATH", installed.string());
}

std::vector<fs::path> node_candidates() {
    std::vector<fs::path> candidates;
    // An empty setting counts as unset, so it adds no empty path to probe.
    if (auto configured = store::settings_text("agentNodePath"); configured && !configured->empty())
        candidates.emplace_back(std::move(*configured));
    if (auto found = media::find_executable("node")) candidates.push_back(std::move(*found));
    candidates.push_back(store::home_directory() / ".cache/codex-runtimes/codex-primary-runtime/dependencies/node/bin/node");
    return candidates;
}

// Usable: it started and exited with status 0 within the time allowed. A
// probe that loses the race is dropped, which kills and reaps it.
Task<bool> node_answers(const fs::path& candidate) {
    ProcessSpec probe{.program = candidate, .args = {"--version"}};
    // Only the exit status decides, so none of the version text is kept.
    Task<Result<CapturedOutput>> run = run_process(std::move(probe), CaptureLimits{.stdout_keep = 0, .stderr_keep = 0});
    Task<void> timer = sleep_for(kNodeProbeTimeout);
    std::optional<Result<CapturedOutput>> outcome = co_await race_cancellable(std::move(run), std::move(timer));
    // An empty outcome means the timer finished first; a failed result or a non-zero status also
    // makes the candidate unusable.
    co_return outcome && outcome->ok() && (*outcome)->status.success();
}

}  // namespace

Task<Result<void>> prepare_agent_node_runtime(std::string_view id, ProcessSpec& spec) {
    if (id == "codex") point_codex_path(spec);
    if (id == "viz" || id == "kimi") co_return ok();
    for (const fs::path& candidate : node_candidates()) {
        const bool usable = co_await node_answers(candidate);
        if (!usable) continue;
        // A node at /opt/n/bin/node with an inherited PATH of /usr/bin:/bin gives the child
        // /opt/n/bin:/usr/bin:/bin; without PATH the folder stands alone.
        std::vector<fs::path> search_path{candidate.parent_path()};
        if (const auto inherited = env_var("PATH")) {
            std::vector<fs::path> entries = media::collect_path_list(*inherited);
            search_path.insert(search_path.end(), entries.begin(), entries.end());
        }
        set_child_path(spec, CO_TRY(media::join_path_list(search_path)));
        co_return ok();
    }
    co_return ok();
}

}  // namespace vantrel::agent
