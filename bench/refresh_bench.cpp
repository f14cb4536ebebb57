// Times the front end's `refresh`, which it calls every second, over 50
// projects of 200 clips each, against `list_projects` alone: the job list
// and the look for owed animation frames are what refresh adds.

#include <cstdio>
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

Json project_with_clips(int clips) {
    Json document = empty_document(new_uuid_v4());
    document["assets"] = Json::array({video_asset("a1", 2.0 * clips)});
    Json& list = document["timeline"]["clips"];
    for (int i = 0; i < clips; ++i)
        list.push_back(clip("c" + std::to_string(i), "a1", "v1", 2.0 * i, 2.0 * i, 2.0 * i + 2.0));
    return document;
}

}  // namespace

int main() {
    TempHome home;
    for (int i = 0; i < 50; ++i) write_project(home, project_with_clips(200));
    for (int i = 0; i < 20; ++i)
        write_job_record(Json{{"kind", "export"}, {"status", "done"}, {"createdAt", "2026-01-01T00:00:00.000Z"}});

    constexpr int kRounds = 20;
    std::size_t listed = 0;
    const double listing = milliseconds_per_call(kRounds, [&] { listed = store::list_projects().value().size(); });
    const double refresh = milliseconds_per_call(kRounds, [] {
        (void)block_on(desktop::dispatch_native_call_operation("refresh", Json::object())).value();
    });
    std::printf("list_projects (%zu projects, 200 clips each) %8.2f ms per call\n", listed, listing);
    std::printf("refresh (projects, owed frames, 20 jobs)     %8.2f ms per call\n", refresh);
    std::printf("ratio refresh / list_projects                %8.2f\n", refresh / listing);
    return 0;
}
