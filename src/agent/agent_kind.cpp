/*
 * Holds the fixed table of agent kinds and the lookups over it, which the catalogue and the launch
 * code build on.
 */
#include "agent/agent_kind.h"

#include <algorithm>

#include "store/data_directory.h"

namespace vantrel::agent {
namespace {

constexpr std::string_view kAcpArgs[] = {"acp"};

// The order here is the order of the catalogue. Fields left out stay empty, and the launch search
// relies on that: an empty home_place skips the home folder. The table has static storage, so
// pointers and views into it stay valid for the whole program.
constexpr AgentKind kAgentKinds[] = {
    {.id = "viz", .args = kAcpArgs},
    {.id = "codex",
     .settings_key = "codexAcpPath",
     .program_name = "codex-acp",
     .unavailable_hint = "需要 codex-acp 适配器及 Codex 登录"},
    {.id = "claude",
     .settings_key = "claudeAcpPath",
     .program_name = "claude-agent-acp",
     .unavailable_hint = "需要 claude-agent-acp 适配器及 Claude 登录"},
    {.id = "kimi",
     .settings_key = "kimiPath",
     .program_name = "kimi",
     .args = kAcpArgs,
     .home_place = ".kimi-code/bin/kimi",
     .unavailable_hint = "需要 Kimi CLI，使用 kimi acp"},
};

}  // namespace

std::span<const AgentKind> agent_kinds() noexcept { return kAgentKinds; }

const AgentKind* find_agent_kind(std::string_view id) noexcept {
    const auto found = std::find_if(std::begin(kAgentKinds), std::end(kAgentKinds),
                                    [id](const AgentKind& kind) { return kind.id == id; });
    return found == std::end(kAgentKinds) ? nullptr : &*found;
}

bool is_builtin_agent_id(std::string_view id) noexcept { return id == "viz" || id == "goose" || id == "builtin"; }

// Only puts the path together; whether a file is there is for the caller to test.
std::filesystem::path installed_adapter_path(std::string_view name) {
    return store::resolve_data_directory() / "agents" / "node_modules" / ".bin" / name;
}

}  // namespace vantrel::agent
