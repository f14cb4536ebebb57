#pragma once
// Small edits of a child command that is built but not yet started, for the
// callers that assemble one step by step.

#include <optional>
#include <string>
#include <vector>

#include "base/process.h"

namespace vantrel {

// Appends each text, in order, as an argument of the command.
void add_child_args(ProcessSpec& spec, std::vector<std::string> args);

// Sets (a value) or removes (nullopt) one variable of the child's
// environment, replacing what the command said of it before.
void set_child_env(ProcessSpec& spec, std::string name, std::optional<std::string> value);

// Sets the child's PATH.
void set_child_path(ProcessSpec& spec, std::string value);

}  // namespace vantrel
