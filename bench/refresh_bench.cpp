// Times the front end's `refresh`, which it calls every second, over 10
// projects of 200 clips each with a full undo history of 50 earlier
// timelines: the idle poll (the window holds every revision), the first poll
// (it holds none) and `list_projects` alone, whole documents with their
// histories, which the poll used to answer.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/runtime.h"
#include "base/uuid.h"
#include "bench/bench_timing.h"
#include "desktop/native_call_dispatcher.h"
#include "store/project_listing.h"
#include "tests/support/store/job_records.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {

using namespace vantrel;
using bench::milliseconds_per_call;
using namespace vantrel::testing;

// Fills a temporary data directory with generated projects and finished export jobs, then times
// the store's listing and two forms of the refresh call over that same data. This function lays
// 200 two-second clips end to end, the last ending at 400 s, the length given to their one asset.
// Each history entry copies the timeline, so the clips must be in place before the history is
// built.
Json project_with_clips(int clips, int history) {
    Json document = empty_document(new_uuid_v4());
    document["assets"] = Json::array({video_asset("a1", 2.0 * clips)});
    Json& list = document["timeline"]["clips"];
    for (int i = 0; i < clips; ++i)
        list.push_back(clip("c" + std::to_string(i), "a1", "v1", 2.0 * i, 2.0 * i, 2.0 * i + 2.0));
    document["history"] = Json::array();
    for (int i = 0; i < history; ++i)
        document["history"].push_back(Json{{"reason", "编辑时间轴"}, {"timeline", document["timeline"]}});
    return document;
}

}  // namespace

int main() {
    TempHome home;
    Json known = Json::object();
    for (int i = 0; i < 10; ++i) {
        const Json document = project_with_clips(200, 50);
        // Ids paired with the revisions just written: sent as "known", they make the idle poll. A
        // revision that differed from the stored one would no longer represent a window that is up
        // to date.
        known[document["id"].get<std::string>()] = document["revision"];
        write_project(home, document);
    }
    for (int i = 0; i < 20; ++i)
        write_job_record(Json{{"kind", "export"}, {"status", "done"}, {"createdAt", "2026-01-01T00:00:00.000Z"}});

    constexpr int kRounds = 20;
    const auto refresh = [](const Json& args) {
        return block_on(desktop::dispatch_native_call_operation("refresh", args)).value();
    };
    std::size_t idle_bytes = 0;
    std::size_t first_bytes = 0;
    const double listing = milliseconds_per_call(kRounds, [&] { (void)store::list_projects().value(); });
    // Serialising the answer is part of the timed call, and the byte count kept is that of the
    // last round. An empty argument object stands for a window that holds nothing yet.
    const double first = milliseconds_per_call(kRounds, [&] { first_bytes = to_compact_json(refresh(Json::object())).size(); });
    const double idle = milliseconds_per_call(kRounds, [&] { idle_bytes = to_compact_json(refresh(Json{{"known", known}})).size(); });
    const std::size_t whole_bytes = to_compact_json(store::list_projects().value()).size();
    // Zeros are printed if the system gives no load averages.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("list_projects, whole documents (%zu bytes)   %8.2f ms per call\n", whole_bytes, listing);
    std::printf("refresh holding nothing (%zu bytes)          %8.2f ms per call\n", first_bytes, first);
    std::printf("refresh holding every revision (%zu bytes)   %8.2f ms per call\n", idle_bytes, idle);
    // Below 1 the idle poll is cheaper than the listing: 2 ms against 40 ms prints 0.050.
    std::printf("ratio idle refresh / list_projects           %8.3f\n", idle / listing);
    std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
