#pragma once
// Names a process across time, so that a record left by a process that died
// can be told from one whose owner still runs: a process id alone is reused.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

#include "base/json.h"

namespace vantrel {

struct ProcessIdentity {
    std::int64_t pid = 0;
    // Clock ticks after boot at which the process started (procfs).
    std::uint64_t start_time = 0;
    std::string boot_id;
    // The pid namespace the id belongs to.
    std::string pid_namespace;
};

// This process; nullopt when procfs cannot tell.
std::optional<ProcessIdentity> current_process_identity();

Json process_identity_json(const ProcessIdentity& identity);
std::optional<ProcessIdentity> process_identity_from_json(const Json& value);

// True only when the process is certainly gone: the machine booted since,
// no process has its id, the one that has it started at another time, or
// it has ended and waits to be collected.
// A process of another pid namespace is never judged.
bool process_provably_gone(const ProcessIdentity& identity);

}  // namespace vantrel
