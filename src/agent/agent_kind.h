#pragma once
// The kinds of agent this program can drive, in catalogue order, and where
// an external agent's adapter may be installed in the data directory.

#include <filesystem>
#include <span>
#include <string_view>

namespace vantrel::agent {

struct AgentKind {
    std::string_view id;
    // The settings key naming the program; empty for the built-in agent.
    std::string_view settings_key;
    // The program's file name, searched for when the key is not set;
    // empty for the built-in agent, which is this executable.
    std::string_view program_name;
    std::span<const std::string_view> args;
    // A place under the home folder looked at before the data directory.
    std::string_view home_place;
    // What the catalogue shows while the agent cannot be started.
    std::string_view unavailable_hint;
};

// "viz", "codex", "claude", "kimi".
std::span<const AgentKind> agent_kinds() noexcept;

// The kind with exactly this id, or null. The built-in agent's aliases are
// not kinds of their own.
const AgentKind* find_agent_kind(std::string_view id) noexcept;

// "viz" or one of its aliases, "goose" and "builtin".
bool is_builtin_agent_id(std::string_view id) noexcept;

// `name` in the data directory's "agents/node_modules/.bin".
std::filesystem::path installed_adapter_path(std::string_view name);

}  // namespace vantrel::agent
