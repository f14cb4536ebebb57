#include "cli/structured_cli.h"

namespace vantrel::cli {

Task<Result<void>> run_structured_cli(std::vector<std::string> words) {
    (void)words;
    co_return Error("The structured command line is not built yet");
}

}  // namespace vantrel::cli
