#pragma once
// The eight commands the structured command line carries out itself rather
// than through a catalogue tool: job list and wait, asset and clip show, and
// the clip and timeline edits that end in one set_timeline call.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "store/locked_project.h"

namespace vantrel::cli {

struct OwnCommandRun {
    std::vector<std::string> words;  // group and command
    Json arguments;
    std::optional<std::string> project;
    bool dry_run = false;
    std::optional<double> wait_limit;
    // The project's document as the run already read it, or, for an edit,
    // the project opened under its lock: then nothing reads it again.
    std::optional<Json> document;
    std::optional<store::LockedProject> opened_project;
};

// Every own command; the result is the command's JSON value.
Task<Result<Json>> run_own_command(OwnCommandRun run);

// set_timeline --dry-run: the timeline is checked against the project's
// assets and revision; nothing runs and nothing is written.
Result<Json> dry_run_set_timeline(const Json& arguments);

}  // namespace vantrel::cli
