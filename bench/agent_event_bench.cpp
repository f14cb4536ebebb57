// Streams a 200 KB reply in 1 KB chunks through the agent event path (each
// event re-reads the project document and carries the whole reply so far as
// its preview) on a project of 200 clips and 50 history entries, next to
// appending the same number of small events to the store directly. Reports
// the time per event, the log bytes written and the ratio of the two: the
// reply path pays for the project check and for carrying the reply so far.

#include <chrono>
#include <cstdio>
#include <string>

#include "agent/acp_update_description.h"
#include "agent/agent_stream_registry.h"
#include "base/runtime.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace {

using namespace vantrel;

constexpr int kChunks = 200;
constexpr std::size_t kChunkBytes = 1024;

Json large_project(const std::string& id) {
    Json document = testing::current_project_document(id);
    Json& clips = document["timeline"]["clips"];
    clips = Json::array();
    for (int i = 0; i < 200; ++i) {
        clips.push_back(testing::clip("c" + std::to_string(i), "source", "v1", i * 2.0, i * 2.0, i * 2.0 + 1.5));
    }
    for (int i = 0; i < 50; ++i) {
        document["history"].push_back(Json{{"assets", document["assets"]}, {"timeline", document["timeline"]},
                                           {"segments", Json::array()}, {"reason", "编辑"}});
    }
    return document;
}

// Log bytes of the events appended since the receiver last looked.
std::size_t drain(BroadcastReceiver<Json>& receiver) {
    std::size_t bytes = 0;
    for (auto r = receiver.try_receive(); !std::holds_alternative<BroadcastEmpty>(r); r = receiver.try_receive()) {
        if (const Json* event = std::get_if<Json>(&r)) bytes += to_compact_json(*event).size() + 1;
    }
    return bytes;
}

BroadcastReceiver<Json> subscribe(const std::string& project_id) {
    return MUST(agent::with_agent_stream(project_id, [](agent::AgentStreamStore& store) -> Result<BroadcastReceiver<Json>> {
        return store.broadcaster.subscribe();
    }));
}

template <typename Work>
double time_millis(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    testing::TempHome home;
    const std::string id = testing::kProjectId;
    testing::write_project(home, large_project(id));
    auto receiver = subscribe(id);

    agent::AgentRun run;
    run.project_id = id;
    run.request_id = "bench";
    const Json chunk = {{"sessionUpdate", "agent_message_chunk"},
                        {"content", {{"type", "text"}, {"text", std::string(kChunkBytes, 'x')}}}};
    std::size_t reply_bytes = 0;
    const double reply_ms = time_millis([&] {
        for (int i = 0; i < kChunks; ++i) {
            block_on(agent::describe_acp_update(run, chunk));
            reply_bytes += drain(receiver);
        }
    });

    // Directly on the open store: no project check, small records.
    std::size_t small_bytes = 0;
    const double small_ms = time_millis([&] {
        MUST(agent::with_agent_stream(id, [&](agent::AgentStreamStore& store) -> Result<void> {
            for (int i = 0; i < kChunks; ++i) {
                TRY(agent::append_agent_stream_event(store, "agent", Json{{"requestId", "small"}, {"stage", "running"}}));
                small_bytes += drain(receiver);
            }
            return {};
        }));
    });

    std::printf("%d reply events of 1 KB: %8.3f ms per event, %10zu log bytes\n", kChunks, reply_ms / kChunks, reply_bytes);
    std::printf("%d small appends:       %8.3f ms per event, %10zu log bytes\n", kChunks, small_ms / kChunks, small_bytes);
    std::printf("reply event / small append: time %.1f, bytes %.1f\n", reply_ms / small_ms,
                static_cast<double>(reply_bytes) / static_cast<double>(small_bytes));
    return 0;
}
