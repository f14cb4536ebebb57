/*
 * Decides which program and arguments start an agent, without starting it. resolve_agent_launch
 * answers built-in ids with this executable and passes external kinds to find_agent_program, which
 * returns the first place that holds the program.
 */
#include "agent/agent_launch.h"

#include <optional>

#include "agent/agent_kind.h"
#include "base/executable_path.h"
#include "base/files.h"
#include "media/helper_programs.h"
#include "store/data_directory.h"
#include "store/settings.h"

namespace vantrel::agent {
namespace fs = std::filesystem;
namespace {

std::vector<std::string> args_of(const AgentKind& kind) { return {kind.args.begin(), kind.args.end()}; }

// Only a non-empty text counts as a configured program.
std::optional<std::string> configured_program(const AgentKind& kind) {
    std::optional<std::string> value = store::settings_text(kind.settings_key);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

Result<fs::path> find_agent_program(const AgentKind& kind) {
    if (const auto configured = configured_program(kind)) {
        // A configured path that names no regular file is an error, not a reason to search on, so
        // a mistyped setting shows up and no other program is started in its place.
        if (!names_regular_file(*configured)) return Error("配置的 ACP 程序不存在");
        return fs::path(*configured);
    }
    if (!kind.home_place.empty()) {
        const fs::path in_home = store::home_directory() / kind.home_place;
        if (names_regular_file(in_home)) return in_home;
    }
    const fs::path installed = installed_adapter_path(kind.program_name);
    if (names_regular_file(installed)) return installed;
    // The last resort, so its error is what the caller gets when no place had the program.
    return media::ensure_executable_found(media::find_executable(kind.program_name), kind.program_name);
}

}  // namespace

Result<AgentLaunch> resolve_agent_launch(std::string_view id) {
    if (is_builtin_agent_id(id)) {
        // The aliases have no table entry, so the arguments are looked up under "viz". The table
        // holds that id, which is why the pointer is not tested.
        const AgentKind& builtin = *find_agent_kind("viz");
        return AgentLaunch{.program = TRY(read_current_executable_path()), .args = args_of(builtin)};
    }
    const AgentKind* kind = find_agent_kind(id);
    if (!kind) return Error("不支持的 Agent");
    return AgentLaunch{.program = TRY(find_agent_program(*kind)), .args = args_of(*kind)};
}

}  // namespace vantrel::agent
