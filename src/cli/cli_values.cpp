/*
 * Helpers that turn absent values into errors, build absolute paths by joining text, and pick
 * words without running past the end.
 */
#include "cli/cli_values.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

#include "base/paths.h"

namespace vantrel::cli {

Result<std::uint64_t> require_number(std::optional<std::uint64_t> value, std::string_view message) {
    if (!value) return Error(std::string(message));
    return *value;
}

Result<Json> require_value_cli(std::optional<Json> value, std::string_view message) {
    if (!value) return Error(std::string(message));
    return std::move(*value);
}

Result<std::filesystem::path> make_absolute_path(std::string_view text) {
    if (text.starts_with('/')) return path_from_text(text);
    // getcwd rather than current_path: no exception, and the text is kept
    // as given ("../x" stays).
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return Error::from_errno(errno);
    std::string joined(buffer);
    // A working directory of "/" already ends in a slash, so "x" gives "/x"; from "/work", "../x"
    // gives "/work/../x".
    if (!joined.ends_with('/')) joined += '/';
    joined += text;
    return path_from_text(joined);
}

// The pointer leads into `words` and is valid only while that vector lives unchanged.
const std::string* word_at(const std::vector<std::string>& words, std::size_t index) {
    return index < words.size() ? &words[index] : nullptr;
}

}  // namespace vantrel::cli
