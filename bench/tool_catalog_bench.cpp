// Times building the tool catalogue and finding one tool in it: the MCP
// server and the command line do both on every call, with nothing cached.

#include <chrono>
#include <cstdio>
#include <string>

#include "base/json.h"
#include "tools/tool_catalog.h"

namespace {

template <typename Body>
void time_it(const char* label, int rounds, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t sink = 0;
    for (int i = 0; i < rounds; ++i) sink += body();
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%-44s %10.2f us per call (%d calls, checksum %zu)\n", label, elapsed.count() / rounds, rounds, sink);
}

}  // namespace

int main() {
    using vantrel::tools::build_tool_catalog;
    using vantrel::tools::find_tool_descriptor;
    constexpr int kRounds = 2000;

    time_it("build_tool_catalog", kRounds, [] { return build_tool_catalog().size(); });
    time_it("build_tool_catalog + compact JSON", kRounds,
            [] { return vantrel::to_compact_json(build_tool_catalog()).size(); });
    // The last entry is the worst case of the linear search.
    time_it("build + find cancel_asset_acquisition_job", kRounds, [] {
        const vantrel::Json catalog = build_tool_catalog();
        return static_cast<std::size_t>(find_tool_descriptor(catalog, "cancel_asset_acquisition_job") != nullptr);
    });
    const vantrel::Json catalog = build_tool_catalog();
    time_it("find cancel_asset_acquisition_job (built once)", kRounds * 100, [&] {
        return static_cast<std::size_t>(find_tool_descriptor(catalog, "cancel_asset_acquisition_job") != nullptr);
    });
    return 0;
}
