// Times one project transaction (lock, read, history, projection, write) on
// projects of growing size, against its floor: reading, parsing, serialising
// and atomically writing the same document with the same JSON library. The
// ratio is what the transaction adds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "bench/bench_projects.h"
#include "bench/bench_timing.h"
#include "store/project_transaction.h"
#include "tests/support/temp_home.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

using bench::kBenchProjectId;
using bench::median_of;
using bench::time_millis;
constexpr const char* kProjectId = kBenchProjectId;
constexpr int kRuns = 30;

Json move_first_clip(std::string_view project_id) {
    return MUST(store::project_transaction(project_id, 1, "移动片段", {}, [](Json& d) -> Result<void> {
        d["timeline"]["clips"][0]["at"] = 0.5;
        return {};
    }));
}

// The floor reads and parses the stored document and writes the one the
// transaction writes (with its new history entry), so both move the same
// bytes.
void run(const char* label, int clip_count, int history_entries) {
    testing::TempHome home;
    const fs::path folder = home.data_dir() / "projects" / kProjectId;
    fs::create_directories(folder);
    const fs::path file = folder / "project.json";
    const Json document = bench::project_in_use(clip_count, history_entries);
    MUST(write_json_atomically(file, document));
    const Json written = move_first_clip(kProjectId);
    std::vector<double> transaction, floor;
    for (int run = 0; run < kRuns; ++run) {
        MUST(write_json_atomically(file, document));
        floor.push_back(time_millis([&] {
            const Json parsed = MUST(read_json_file(file));
            MUST(write_json_atomically(file, written));
        }));
        MUST(write_json_atomically(file, document));
        transaction.push_back(time_millis([] { move_first_clip(kProjectId); }));
    }
    const double median = median_of(transaction);
    const double floor_median = median_of(floor);
    std::printf("%-30s written %7zu bytes  transaction %8.3f ms  floor %8.3f ms  transaction / floor %.2f\n", label,
                fs::file_size(file), median, floor_median, median / floor_median);
}

}  // namespace

int main() {
    run("1 clip, empty history", 1, 0);
    run("200 clips, empty history", 200, 0);
    run("200 clips, 50 history entries", 200, 50);
    return 0;
}
