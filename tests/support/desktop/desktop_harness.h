#pragma once
// The desktop harness (tests/desktop/harness) run as a child: requests go in
// as JSON lines, answers and tagged lines come back as they are printed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/support/spawned_program.h"

namespace vantrel::testing {

class DesktopHarness {
public:
    explicit DesktopHarness(const std::string& program = kDesktopHarnessProgram,
                            const std::vector<std::string>& args = {});

    void send(const Json& request);
    void send_text(const std::string& line);

    // The next line that `wanted` accepts; the lines before it are kept.
    Json next(const std::function<bool(const Json&)>& wanted);
    // Answers come as calls complete, not in request order.
    Json answer(std::uint64_t id);
    // Sends one request and waits for its answer; requests count from 1.
    Json call(const Json& request);
    // Sends one request without waiting; its id, for answer().
    std::uint64_t start(const Json& request);
    Json tagged(const std::string& tag);

    // The first line, read so far or still to come, that `wanted` accepts.
    Json first(const std::function<bool(const Json&)>& wanted);

    // The first line read so far that carries `tag`.
    Json seen(const std::string& tag) const;

    // Reads to the end; every line the harness printed, in order.
    std::vector<Json> finish(int& status, bool close_input = true);

private:
    SpawnedProgram program_;
    std::vector<Json> seen_;
    std::uint64_t sent_ = 0;
};

// Of an answer line: the failure's message, or "answered " and the compact value.
std::string failure_of(const Json& answer);
// Of an answer line: the value; a failure fails the test.
Json value_of(const Json& answer);

// A native_call request of the harness.
Json operation(const std::string& name, Json args = Json::object());

// The lines seen so far that carry `tag`, its values in order.
std::vector<Json> tagged_values(const std::vector<Json>& lines, const std::string& tag);

}  // namespace vantrel::testing
