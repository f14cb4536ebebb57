#pragma once
// Installing a short `vantrel` launcher script that runs this exact program,
// replacing only a launcher an earlier install wrote.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "cli/cli_options.h"

namespace vantrel::cli {

// Installs into --bin-dir (default ~/.local/bin); returns the result
// document for the caller to print.
Result<Json> install_launcher(const OptionTable& options);

// The three-line script that runs `program_path` with every argument; the
// path goes between single quotes, each quote inside it written as '\''.
std::string launcher_script(std::string_view program_path);

}  // namespace vantrel::cli
