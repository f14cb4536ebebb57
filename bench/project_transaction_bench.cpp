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
#include "store/project_document.h"
#include "store/project_transaction.h"
#include "store/single_source.h"
#include "tests/support/temp_home.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

constexpr const char* kProjectId = "0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f5";
constexpr int kRuns = 30;

Json project_with(int clip_count, int history_entries) {
    Json asset = {{"id", "source"}, {"kind", "video"},   {"path", "/media/a.mp4"}, {"name", "a.mp4"},
                  {"duration", 86400.0}, {"width", 1920u}, {"height", 1080u}, {"fps", 30.0},
                  {"hasAudio", true},    {"size", 1u}};
    Json timeline = store::default_timeline();
    for (int i = 0; i < clip_count; ++i)
        timeline["clips"].push_back(Json{{"id", "c" + std::to_string(i)}, {"label", "片段"}, {"assetId", "source"},
                                         {"trackId", "v1"}, {"at", i * 2.0}, {"in", i * 2.0}, {"out", i * 2.0 + 1.5},
                                         {"enabled", true}, {"gain", 1u}, {"x", 0u}, {"y", 0u}, {"scale", 1u}});
    Json document = {{"id", kProjectId}, {"name", "bench"}, {"revision", 1u}, {"renderRevision", 1u},
                     {"createdAt", "2024-01-01T00:00:00.000Z"}, {"updatedAt", "2024-01-01T00:00:00.000Z"},
                     {"schemaVersion", 2u}, {"assets", Json::array({asset})}, {"timeline", timeline},
                     {"media", asset}, {"segments", store::segments_of_timeline(timeline["clips"])},
                     {"history", Json::array()}, {"lastAction", "创建项目"}};
    for (int i = 0; i < history_entries; ++i)
        document["history"].push_back(Json{{"assets", document["assets"]}, {"timeline", timeline},
                                           {"segments", document["segments"]}, {"cover", nullptr},
                                           {"coverGroup", nullptr}, {"reason", "编辑"}});
    return document;
}

double median_of(std::vector<double> millis) {
    std::sort(millis.begin(), millis.end());
    return millis[millis.size() / 2];
}

template <typename Work>
double time_millis(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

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
    const Json document = project_with(clip_count, history_entries);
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
