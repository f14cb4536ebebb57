// Times what every tool call pays for the catalogue: the name check and the
// argument validation against the stored descriptor, beside the copy that
// tools/list and the help documents take.

#include <chrono>
#include <cstdio>
#include <string>

#include "base/json.h"
#include "tools/tool_argument_validation.h"
#include "tools/tool_catalog.h"

namespace {

template <typename Body>
void time_it(const char* label, int rounds, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t sink = 0;
    for (int i = 0; i < rounds; ++i) sink += body();
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%-48s %10.2f us per call (%d calls, checksum %zu)\n", label, elapsed.count() / rounds, rounds, sink);
}

}  // namespace

int main() {
    using namespace vantrel;
    constexpr int kRounds = 2000;
    // The first use builds the catalogue; every later one only looks up.
    time_it("first use (builds the catalogue)", 1, [] { return tools::tool_definitions().size(); });
    time_it("copy of the catalogue (tools/list, help)", kRounds, [] { return tools::build_tool_catalog().size(); });
    time_it("copy of the catalogue + compact JSON", kRounds,
            [] { return to_compact_json(tools::build_tool_catalog()).size(); });
    time_it("name check: find_tool (last tool)", kRounds * 100,
            [] { return static_cast<std::size_t>(tools::find_tool("cancel_asset_acquisition_job") != nullptr); });
    const Json arguments = parse_json(R"({"projectId":"00000000-0000-4000-8000-000000000000","expectedRevision":3,)"
                                      R"("clipId":"c1","at":2.5})")
                               .value();
    time_it("name check + validation of split_clip", kRounds * 10, [&] {
        const Json* descriptor = tools::find_tool_descriptor("split_clip");
        return static_cast<std::size_t>(
            tools::validate_tool_arguments(arguments, (*descriptor)["inputSchema"], "input").ok());
    });
    return 0;
}
