/*
 * Turns a short program name into a path by going through its sources in a fixed order and
 * returning the first candidate that is a regular file. A candidate that is not one never ends the
 * search; the next source is tried instead. The path-list functions split and join colon-separated
 * lists, and the search itself uses the split for PATH.
 */
#include "media/helper_programs.h"

#include <system_error>

#include "base/env.h"
#include "base/executable_path.h"
#include "store/data_directory.h"
#include "store/settings.h"

namespace vantrel::media {
namespace fs = std::filesystem;
namespace {

bool is_accepted(const fs::path& candidate) {
    std::error_code error;
    // The overload with an error code makes a path that is missing or cannot be examined a plain
    // false instead of an exception.
    return fs::is_regular_file(candidate, error);
}

// Changes only a to z, whatever the locale, so "ffmpeg" is looked up as VANTREL_FFMPEG and digits
// or dashes stay as they are.
std::string upper_ascii(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::optional<fs::path> settings_candidate(std::string_view name) {
    const Json settings = store::read_settings();
    const std::string* value = json_string_member(settings, std::string(name) + "Path");
    if (!value || value->empty()) return std::nullopt;
    return fs::path(*value);
}

std::vector<fs::path> folders_to_search() {
    std::vector<fs::path> folders;
    if (const auto path = env_var("PATH")) folders = collect_path_list(*path);
    const fs::path home = store::home_directory();
    // Added after the PATH entries, so a program found through PATH wins over one of the same name
    // here.
    folders.insert(folders.end(), {"/opt/homebrew/bin", "/usr/local/bin", home / ".local/bin", home / ".cargo/bin"});
    return folders;
}

}  // namespace

std::optional<fs::path> find_executable(std::string_view name) {
    const std::string variable = "VANTREL_" + upper_ascii(name);
    if (const auto value = env_var(variable.c_str()); value && is_accepted(*value)) return fs::path(*value);
    if (const auto configured = settings_candidate(name); configured && is_accepted(*configured)) return configured;
    if (const auto directory = executable_directory()) {
        for (const fs::path& candidate : {*directory / ".." / "Resources" / "bin" / name, *directory / "bin" / name,
                                          *directory / ".." / "lib" / "vantrel" / "bin" / name, *directory / name}) {
            if (is_accepted(candidate)) return candidate;
        }
    }
    for (const fs::path& folder : folders_to_search()) {
        const fs::path candidate = folder / name;
        if (is_accepted(candidate)) return candidate;
    }
    return std::nullopt;
}

Result<fs::path> ensure_executable_found(std::optional<fs::path> found, std::string_view name) {
    if (found) return std::move(*found);
    return Error("未找到 " + std::string(name) + "，请在设置中选择可执行文件");
}

Result<fs::path> require_executable(std::string_view name) {
    return ensure_executable_found(find_executable(name), name);
}

std::vector<fs::path> collect_path_list(std::string_view value) {
    std::vector<fs::path> entries;
    // "a::b" gives "a", an empty entry and "b"; an empty value gives one empty entry. Without a
    // colon, substr takes all that is left and the loop ends.
    for (;;) {
        const std::size_t colon = value.find(':');
        entries.emplace_back(std::string(value.substr(0, colon)));
        if (colon == std::string_view::npos) break;
        value.remove_prefix(colon + 1);
    }
    return entries;
}

Result<std::string> join_path_list(const std::vector<fs::path>& entries) {
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Such an entry would come back as two when the list is split again.
        if (entries[i].native().find(':') != std::string::npos)
            return Error("path segment contains separator `:`");
        if (i > 0) joined += ':';
        joined += entries[i].native();
    }
    return joined;
}

}  // namespace vantrel::media
