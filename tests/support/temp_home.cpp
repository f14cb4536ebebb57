/*
 * Makes a unique folder, removes it again, and points the environment into it. In TempHome the
 * folder is the first member: the variables are built from its path and are destroyed before it is
 * removed.
 */
#include "tests/support/temp_home.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vantrel::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // Symbolic links are resolved, so paths compare equal to those the tested code has made
    // canonical.
    path_ = fs::canonical(pattern);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken rights from the folder, which would stop the removal. The error code
    // keeps the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

TempHome::TempHome()
    : vantrel_home_("VANTREL_HOME", (dir_.path() / "data").string()),
      caddrel_home_("CADDREL_HOME", std::nullopt),
      home_("HOME", (dir_.path() / "home").string()),
      xdg_("XDG_DATA_HOME", std::nullopt),
      xdg_cache_("XDG_CACHE_HOME", std::nullopt) {
    fs::create_directories(home());
}

}  // namespace vantrel::testing
