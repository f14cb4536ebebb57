#include "cli/launcher_install.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>

#include "base/executable_path.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/posix_quote.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "cli/cli_values.h"
#include "store/data_directory.h"

namespace vantrel::cli {
namespace fs = std::filesystem;
namespace {

// Only a file carrying this near its top is one of ours to replace.
constexpr std::string_view kLauncherMarker = "Vantrel CLI launcher v1";

Result<void> check_install_options(const OptionTable& options) {
    for (const auto& [name, value] : options) {
        if (name != "bin-dir" && name != "json" && name != "pretty")
            return Error("Unknown install option --" + name);
    }
    return {};
}

Result<fs::path> launcher_directory(const OptionTable& options) {
    const std::optional<std::string> bin_dir = TRY(get_option_value(options, "bin-dir"));
    if (bin_dir) return make_absolute_path(*bin_dir);
    return store::home_directory() / ".local" / "bin";
}

// The marker must stand in one of the first two lines; further down it may
// be a quotation in somebody else's script.
bool carries_marker(std::string_view text) {
    for (int line = 0; line < 2; ++line) {
        const std::size_t end = text.find('\n');
        if (text.substr(0, end).find(kLauncherMarker) != std::string_view::npos) return true;
        if (end == std::string_view::npos) return false;
        text.remove_prefix(end + 1);
    }
    return false;
}

// Something already at the launcher path may be replaced only when it is a
// launcher of ours and not the program itself.
Result<void> check_replaceable(const fs::path& launcher, const fs::path& program) {
    const fs::path resolved_launcher = TRY(canonical_path(launcher));
    const fs::path resolved_program = TRY(canonical_path(program));
    if (resolved_launcher == resolved_program)
        return Error("Refusing to replace the application executable: " + path_display(launcher));
    const std::string text = TRY(read_file_bytes(launcher));
    if (!is_valid_utf8(text)) return Error("Existing launcher is not UTF-8 text: " + path_display(launcher));
    if (!carries_marker(text)) return Error("Refusing to replace an unrelated launcher: " + path_display(launcher));
    return {};
}

Result<bool> path_exists(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT) return false;
    return Error::from_errno(errno);
}

}  // namespace

std::string launcher_script(std::string_view program_path) {
    std::string script = "#!/bin/sh\n# ";
    script += kLauncherMarker;
    script += "\nexec ";
    script += posix_single_quoted(program_path);
    script += " \"$@\"\n";
    return script;
}

Result<Json> install_launcher(const OptionTable& options) {
    TRY(check_install_options(options));
    const fs::path directory = TRY(launcher_directory(options));
    const std::optional<fs::path> program = current_executable_path();
    if (!program) return Error("Cannot locate the running executable");

    std::error_code error;
    fs::create_directories(directory, error);
    if (error) return Error::from_errno(error.value());
    const fs::path launcher = directory / "vantrel";
    if (TRY(path_exists(launcher))) TRY(check_replaceable(launcher, *program));

    const std::string& runtime = program->native();
    if (!is_valid_utf8(runtime)) return Error("Runtime path must be UTF-8");
    // A line break would end the exec line and run the rest as a command.
    if (runtime.find_first_of("\n\r") != std::string::npos) return Error("Invalid runtime path");

    // Renamed into place, so a shell never runs a half-written launcher.
    const fs::path temp = directory / (".vantrel-launcher-" + new_uuid_v4());
    TRY(write_bytes_atomically(launcher, launcher_script(runtime), temp, 0755, 0755));

    Json result = Json::object();
    result["installed"] = true;
    result["path"] = path_display(launcher);
    result["runtime"] = runtime;
    result["apiVersion"] = 1u;
    result["next"] = "Add the launcher directory to PATH, then run vantrel --version --json and vantrel --help";
    return result;
}

}  // namespace vantrel::cli
