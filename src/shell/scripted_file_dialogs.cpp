/*
 * Answers file dialogs from prepared lines: each call of show takes the next index, rereads the
 * file, logs the line it found and calls done before it returns.
 */
#include "shell/scripted_file_dialogs.h"

#include <unistd.h>

#include <sstream>
#include <string>

#include "base/files.h"

namespace vantrel::shell {
namespace {

std::string nth_line(const std::string& text, std::size_t wanted) {
    std::istringstream lines(text);
    std::string line;
    for (std::size_t index = 0; std::getline(lines, line); ++index)
        if (index == wanted) return line;
    return {};
}

// A line of /a, two tabs and /b gives two paths, as empty fields are skipped; a line of tabs alone
// gives an empty list, not a dismissal.
desktop::DialogAnswer answer_of(const std::string& line) {
    if (line.empty()) return std::nullopt;
    std::vector<std::filesystem::path> paths;
    std::istringstream fields(line);
    for (std::string path; std::getline(fields, path, '\t');)
        if (!path.empty()) paths.emplace_back(path);
    return paths;
}

}  // namespace

void ScriptedFileDialogs::show(const desktop::DialogRequest& request, desktop::DialogDone done) {
    const std::size_t index = shown_++;
    // An unreadable file counts as empty text, so the dialog is dismissed.
    const std::string line = nth_line(read_file_bytes(answers_).value_or(std::string()), index);
    // The run's log says which dialog took which answer.
    (void)write_all(STDERR_FILENO, "scripted dialog " + std::to_string(index + 1) + " (" +
                                       request.title.value_or("untitled") + "): " +
                                       (line.empty() ? std::string("dismissed") : line) + "\n");
    done(answer_of(line));
}

}  // namespace vantrel::shell
