#pragma once
// Installing a short `vantrel` launcher script that runs this exact program,
// replacing only a launcher an earlier install wrote.

#include "base/json.h"
#include "base/result.h"
#include "cli/cli_options.h"

namespace vantrel::cli {

// Installs into --bin-dir (default ~/.local/bin); returns the result
// document for the caller to print.
Result<Json> install_launcher(const OptionTable& options);

}  // namespace vantrel::cli
