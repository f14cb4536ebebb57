/*
 * Loads the desktop window's shared module from the program's own folder and hands control to its
 * entry, ending the process with status 1 when a step fails.
 */
#include "cli/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "base/executable_path.h"
#include "base/files.h"
#include "cli/process_end.h"

namespace vantrel::cli {
namespace {

[[noreturn]] void stop(const std::string& reason) {
    (void)write_all(STDERR_FILENO, "vantrel desktop failed: " + reason + "\n");
    exit_process(1);
}

}  // namespace

void run_window_module() {
    const std::optional<std::filesystem::path> folder = executable_directory();
    if (!folder) stop("the program's folder is unknown");
    const std::string path = (*folder / VANTREL_WINDOW_MODULE).string();
    // The module's references to the core resolve against the program, which
    // exports its symbols for it.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) stop(::dlerror());
    auto* entry = reinterpret_cast<void (*)()>(::dlsym(module, kWindowModuleEntry));
    // The loader's message is read at once, before another loader call can replace it.
    if (entry == nullptr) stop(::dlerror());
    entry();
    // The entry has to end the process itself; a plain return counts as a failure.
    stop(std::string(kWindowModuleEntry) + " returned");
}

}  // namespace vantrel::cli
