#pragma once
// Starting the motion renderer on a request: the request is written as a
// JSON file, and the renderer script is given its path.

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::graphics {

// Writes `request` atomically at `input` (on the blocking pool) and answers
// the arguments of "node": the renderer script's path, then `input`.
Task<Result<std::vector<std::string>>> write_renderer_input(std::filesystem::path input, const Json& request);

// Writes the request and runs the renderer to its end with its output
// captured (no progress, no cancel marker): its standard output.
Task<Result<std::string>> run_renderer_tool(std::filesystem::path input, const Json& request);

}  // namespace vantrel::graphics
