/*
 * Relies on the order of the members: the temporary home is built first, because PATH and the
 * program folder are derived from it. The constructor then creates both folders, and a test adds
 * what it needs with install() and write_settings().
 */
#include "tests/support/bare_machine.h"

#include "tests/support/shell_script.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;

BareMachine::BareMachine()
    : path_("PATH", (home_.root() / "bin").string()),
      node_override_("VANTREL_NODE", std::nullopt),
      codex_path_("CODEX_PATH", std::nullopt),
      beside_executable_(home_.root() / "program") {
    fs::create_directories(bin());
    fs::create_directories(home_.root() / "program");
}

void BareMachine::write_settings(const std::string& text) const {
    fs::create_directories(data_dir());
    write_text(data_dir() / "settings.json", text);
}

fs::path BareMachine::install(const fs::path& path, const std::string& body) const {
    fs::create_directories(path.parent_path());
    return write_script(path, body);
}

}  // namespace vantrel::testing
