/*
 * Installs the current build with CMake for tests of an installed program, and writes a launcher
 * that runs a command with the checkout and build folders hidden. Tests can ask
 * checkout_can_be_hidden first, since the launcher depends on user and mount namespaces.
 */
#include "tests/support/installed_program.h"

#include <gtest/gtest.h>

#include "base/process.h"
#include "base/runtime.h"
#include "tests/support/shell_script.h"

namespace vantrel::testing {

namespace fs = std::filesystem;

void install_this_build(const fs::path& prefix, const std::string& component) {
    std::vector<std::string> args{"--install", VANTREL_BINARY_DIR, "--prefix", prefix.string()};
    if (!component.empty()) args.insert(args.end(), {"--component", component});
    auto ran = block_on(run_process({.program = VANTREL_CMAKE_COMMAND, .args = std::move(args)}));
    ASSERT_TRUE(ran.ok()) << ran.error().message();
    ASSERT_TRUE(ran->status.success()) << ran->stdout_bytes << ran->stderr_bytes;
}

void stage_this_build(const fs::path& destdir, const fs::path& prefix) {
    // env sets DESTDIR for this one run. With destdir /tmp/d and prefix /usr the files land in
    // /tmp/d/usr, while the install still takes /usr as its prefix.
    auto ran = block_on(run_process({.program = "env",
                                     .args = {"DESTDIR=" + destdir.string(), VANTREL_CMAKE_COMMAND, "--install",
                                              VANTREL_BINARY_DIR, "--prefix", prefix.string()}}));
    ASSERT_TRUE(ran.ok()) << ran.error().message();
    ASSERT_TRUE(ran->status.success()) << ran->stdout_bytes << ran->stderr_bytes;
}

bool checkout_can_be_hidden() {
    // Tries the launcher's own unshare options on a command that does nothing; a missing unshare
    // or a refused namespace gives false.
    auto ran = block_on(run_process({.program = "unshare", .args = {"--map-root-user", "--mount", "true"}}));
    return ran.ok() && ran->status.success();
}

// Inside sh -c, $0 is the build folder and $1 the source folder, so a single shift leaves the
// caller's command in "$@". Empty read-only file systems cover both folders in a private mount
// namespace, so other processes still see them. The cd leaves a working directory that may lie in
// a covered folder.
fs::path write_checkout_hiding_launcher(const fs::path& path) {
    // The build's folder first: it may lie inside the checkout.
    return write_script(path, std::string("exec unshare --map-root-user --mount sh -c '"
                                          "mount -t tmpfs -o ro tmpfs \"$0\" && mount -t tmpfs -o ro tmpfs \"$1\" && "
                                          "shift && cd / && exec \"$@\"' '") +
                                  VANTREL_BINARY_DIR + "' '" + VANTREL_SOURCE_DIR + "' \"$@\"\n");
}

}  // namespace vantrel::testing
