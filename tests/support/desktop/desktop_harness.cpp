/*
 * Talks to a child program in JSON lines and sorts out its mixed output. Each line read is parsed
 * and kept in seen_, so a line passed over while waiting for another can still be found. first()
 * and answer() search those kept lines before reading on, while next() and tagged() wait for a
 * fresh line. start() numbers the requests, and that number is what answer() looks for.
 */
#include "tests/support/desktop/desktop_harness.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vantrel::testing {

DesktopHarness::DesktopHarness(const std::string& program, const std::vector<std::string>& args)
    : program_(args, program) {}

void DesktopHarness::send(const Json& request) { program_.send(to_compact_json(request)); }

void DesktopHarness::send_text(const std::string& line) { program_.send(line); }

Json DesktopHarness::next(const std::function<bool(const Json&)>& wanted) {
    for (;;) {
        const std::optional<std::string> line = program_.read_line();
        if (!line) {
            ADD_FAILURE() << "the harness ended first";
            // The null value lets the caller go on after the recorded failure instead of waiting
            // for output that cannot come.
            return nullptr;
        }
        Json parsed = MUST(parse_json(*line));
        // Kept before the test, so the accepted line is in seen_ too and a later first() or seen()
        // finds it again.
        seen_.push_back(parsed);
        if (wanted(parsed)) return parsed;
    }
}

Json DesktopHarness::first(const std::function<bool(const Json&)>& wanted) {
    for (const Json& line : seen_)
        if (wanted(line)) return line;
    return next(wanted);
}

Json DesktopHarness::answer(std::uint64_t id) {
    return first([id](const Json& line) { return line.contains("id") && line["id"] == id; });
}

Json DesktopHarness::call(const Json& request) { return answer(start(request)); }

std::uint64_t DesktopHarness::start(const Json& request) {
    send(request);
    // The first request started gets 1, the next 2; send() alone leaves the count as it is.
    return ++sent_;
}

Json DesktopHarness::tagged(const std::string& tag) {
    return next([&tag](const Json& line) { return line.contains(tag); });
}

Json DesktopHarness::seen(const std::string& tag) const {
    for (const Json& line : seen_)
        if (line.contains(tag)) return line;
    return nullptr;
}

std::vector<Json> DesktopHarness::finish(int& status, bool close_input) {
    const Finished finished = program_.finish(close_input);
    status = finished.status;
    std::istringstream rest(finished.out);
    // Output not read before the end joins the lines already kept, which gives one list in order.
    for (std::string line; std::getline(rest, line);) seen_.push_back(MUST(parse_json(line)));
    return seen_;
}

std::string failure_of(const Json& answer) {
    if (answer.contains("error")) return answer["error"];
    // A line with neither "error" nor "ok" gives "answered null".
    return "answered " + to_compact_json(answer.value("ok", Json()));
}

Json value_of(const Json& answer) {
    EXPECT_TRUE(answer.contains("ok")) << answer;
    return answer.value("ok", Json());
}

Json operation(const std::string& name, Json args) { return Json{{"operation", name}, {"args", std::move(args)}}; }

std::vector<Json> tagged_values(const std::vector<Json>& lines, const std::string& tag) {
    std::vector<Json> values;
    for (const Json& line : lines)
        if (line.contains(tag)) values.push_back(line[tag]);
    return values;
}

}  // namespace vantrel::testing
