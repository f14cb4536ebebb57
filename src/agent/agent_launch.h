#pragma once
// How an agent process is started: which program, with which arguments.
// Nothing is kept: every call reads the settings and the file system again,
// so a changed setting or a newly installed adapter counts at once.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel::agent {

struct AgentLaunch {
    std::filesystem::path program;
    std::vector<std::string> args;
};

// The built-in agent (and its aliases) is this executable with "acp". An
// external kind takes, in order: its settings key (when set it must name a
// regular file, and nothing else is searched), for "kimi" the home folder's
// ".kimi-code/bin/kimi", the data directory's adapters, then the helper
// program search. Ids are compared byte for byte.
Result<AgentLaunch> resolve_agent_launch(std::string_view id);

}  // namespace vantrel::agent
