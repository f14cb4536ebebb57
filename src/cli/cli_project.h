#pragma once
// Which project a structured command works on: --project (an id or a
// project folder), VANTREL_PROJECT, the arguments, or the project folder
// around the working directory; and the revision precondition of edits.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "cli/cli_options.h"

namespace vantrel::cli {

// A --project value that is not a UUID names a project folder: it is
// replaced in `options` by the id of the project registered at that folder.
Result<void> replace_project_folder_option(OptionTable& options);

// How the chosen project is checked to exist: by reading its document,
// which a caller that needs the document keeps.
using CliProjectCheck = std::function<Result<void>(const std::string& project_id)>;

// The project the command is about, checked to exist; nothing when no road
// names one. Fails when the arguments name another project.
Result<std::optional<std::string>> resolve_cli_project(const OptionTable& options, const Json& arguments);
Result<std::optional<std::string>> resolve_cli_project(const OptionTable& options, const Json& arguments,
                                                       const CliProjectCheck& check);

// Writes the resolved id into arguments.projectId, or into the plan, as the
// command's `properties` call for.
void place_cli_project(Json& arguments, const Json& properties, const std::string& project_id);

// The arguments' expectedRevision, which an edit must name.
Result<std::uint64_t> require_supplied_revision(const Json& arguments);

// The arguments' expectedRevision when it equals the project's revision.
Result<std::uint64_t> require_expected_revision(const Json& arguments, const Json& project);

}  // namespace vantrel::cli
