#pragma once
// The shell harness program (tests/shell/harness) as a child: requests in,
// answers and tagged lines out (lines that are not JSON skipped).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/support/scoped_env.h"
#include "tests/support/spawned_program.h"

namespace vantrel::testing {

// UBSan's options for the programs the suite starts, with the WebKit
// suppressions added to those of the test's environment.
class WebKitSanitizerOptions {
public:
    WebKitSanitizerOptions();

private:
    ScopedEnv options_;
};

class ShellHarness {
public:
    // Starts the harness and waits for its page to load.
    ShellHarness();

    void send(const Json& request);
    // Sends one request and waits for its answer ({"ok": …} or {"error": …}).
    Json call(const Json& request) { return answer(start(request)); }
    // Sends one request without waiting: its number for `answer`.
    std::uint64_t start(const Json& request);
    Json answer(std::uint64_t request);
    // The value of an async function body run in the page; a failed test
    // when it throws.
    Json eval(const std::string& body);
    // The next JSON line that `wanted` accepts.
    Json next(const std::function<bool(const Json&)>& wanted);
    Json tagged(const std::string& tag) {
        return next([&tag](const Json& line) { return line.contains(tag); });
    }
    Finished finish(bool close_input = true) { return program_.finish(close_input); }
    pid_t pid() const { return program_.pid(); }

private:
    WebKitSanitizerOptions sanitizer_;
    SpawnedProgram program_;
    std::vector<Json> seen_;
    std::uint64_t sent_ = 0;
};

// A JavaScript literal of `value`, to put into a page script.
std::string js(const Json& value);

}  // namespace vantrel::testing
