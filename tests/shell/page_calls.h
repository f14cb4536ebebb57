#pragma once
// Page scripts that the shell tests run through the harness.

#include <string>

#include "base/json.h"
#include "tests/shell/shell_harness.h"

namespace vantrel::testing {

// A command of the page's shell interface: ["resolved", value], or its
// rejection as [type, text].
inline std::string invoke(const std::string& command, const Json& args) {
    return "try { return ['resolved', await window.__VANTREL_SHELL__.invoke(" + js(command) + ", " + js(args) +
           ")]; } catch (failure) { return [typeof failure, failure]; }";
}

inline Json native_call(const std::string& operation, const Json& args = Json::object()) {
    return Json{{"operation", operation}, {"args", args}};
}

// Waits in the page (no timing in the test's verdict: the deadline is a
// safety net) until `condition` holds, then answers `value`.
inline std::string once(const std::string& condition, const std::string& value) {
    return "for (let i = 0; i < 3000 && !(" + condition + "); ++i) await new Promise((r) => setTimeout(r, 10));"
           "return " + value + ";";
}

}  // namespace vantrel::testing
