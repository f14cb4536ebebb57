/*
 * Talks to the harness process in lines of JSON. Requests are numbered from 1 in the order start
 * sends them, and answer pairs a reply with its request by that id. Each JSON object read is kept
 * in seen_, so replies may be collected in another order.
 */
#include "tests/shell/shell_harness.h"

#include <gtest/gtest.h>

#include "base/env.h"
#include "tests/support/built_programs.h"
#include "tests/support/source_tree.h"

namespace vantrel::testing {
namespace {

// Options already set come first, so "a=1" becomes "a=1:suppressions=" and the path.
std::string sanitizer_options() {
    std::string options = env_var("UBSAN_OPTIONS").value_or("");
    if (!options.empty()) options += ":";
    return options + "suppressions=" + source_tree_path("tests/shell/webkit.supp").string();
}

}  // namespace

WebKitSanitizerOptions::WebKitSanitizerOptions() : options_("UBSAN_OPTIONS", sanitizer_options()) {}

// sanitizer_ is declared before program_, so the variable is set when the child starts.
ShellHarness::ShellHarness() : program_({}, kShellHarnessProgram) { tagged("loaded"); }

void ShellHarness::send(const Json& request) { program_.send(to_compact_json(request)); }

// Reads new lines only; what it passes over stays findable through answer. Null means the harness
// ended.
Json ShellHarness::next(const std::function<bool(const Json&)>& wanted) {
    for (;;) {
        const std::optional<std::string> line = program_.read_line();
        if (!line) {
            const Finished finished = program_.finish(false);
            ADD_FAILURE() << "the harness ended first, status " << finished.status << ":\n" << finished.err;
            return nullptr;
        }
        Result<Json> parsed = parse_json(*line);
        if (!parsed.ok() || !parsed->is_object()) continue;
        seen_.push_back(*parsed);
        if (wanted(*parsed)) return std::move(parsed).value();
    }
}

std::uint64_t ShellHarness::start(const Json& request) {
    send(request);
    return ++sent_;
}

Json ShellHarness::answer(std::uint64_t id) {
    auto is_answer = [id](const Json& line) { return line.contains("id") && line["id"] == id; };
    // An earlier wait may already have read this answer.
    for (const Json& line : seen_)
        if (is_answer(line)) return line;
    return next(is_answer);
}

Json ShellHarness::eval(const std::string& body) {
    const Json answer = call(Json{{"eval", body}});
    if (!answer.contains("ok")) {
        ADD_FAILURE() << "the page script failed: " << answer << "\n" << body;
        return nullptr;
    }
    return answer["ok"];
}

std::string js(const Json& value) { return to_compact_json(value); }

}  // namespace vantrel::testing
