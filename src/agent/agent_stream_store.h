#pragma once
// A project's conversation store, open in the one process that owns it: the
// state with the events appended since the last compaction, the live
// broadcaster, and the owner lock held for the life of the store. The files
// live in the agent workspace's "ui-stream" folder: "snapshot.json" (the
// state at the last compaction) and "events.jsonl" (one event per line since).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string_view>

#include "agent/conversation_state.h"
#include "base/broadcast_channel.h"
#include "base/json.h"
#include "base/locks.h"
#include "base/result.h"

namespace vantrel::agent {

inline constexpr std::size_t kStreamBroadcastCapacity = 128;
inline constexpr std::size_t kMaxRecentEvents = 256;
inline constexpr std::size_t kMaxRecentEventBytes = 8'388'608;
// A compaction follows once more events than this were appended…
inline constexpr std::uint64_t kMaxPendingEvents = 255;
// …or once the log holds this many bytes.
inline constexpr std::uint64_t kMaxLogBytes = 8'388'608;

inline constexpr std::string_view kOwnerBusyMessage = "另一个 Vantrel 进程正在管理此项目对话";

struct RecentEvent {
    Json event;
    std::size_t bytes = 0;  // length of its compact JSON
};

struct AgentStreamStore {
    AgentStreamStore(std::filesystem::path folder, FileLock lock)
        : directory(std::move(folder)), owner_lock(std::move(lock)) {}

    State state;
    std::deque<RecentEvent> recent_events;
    std::size_t recent_bytes = 0;
    std::filesystem::path directory;
    // Appended events and the "stream_error" messages of failed appends.
    BroadcastSender<Json> broadcaster{kStreamBroadcastCapacity};
    std::uint64_t pending_events = 0;
    std::uint64_t log_bytes = 0;
    // The lowest cursor a replay may start from; fixed at opening.
    std::uint64_t replay_floor = 0;
    FileLock owner_lock;

    std::filesystem::path snapshot_file() const { return directory / "snapshot.json"; }
    std::filesystem::path log_file() const { return directory / "events.jsonl"; }
};

// Takes the owner lock, loads the snapshot, replays the log, marks what was
// left running as interrupted, drops open permissions and compacts.
Result<std::unique_ptr<AgentStreamStore>> open_agent_stream(const std::filesystem::path& directory);

// Appends one event of `type` with the next cursor and applies it. A failure
// to write or flush the line leaves the log, the state and the cursor as
// they were.
Result<Json> append_agent_stream_event(AgentStreamStore& store, std::string_view type, const Json& payload);

// Writes the state as the snapshot and empties the log.
Result<void> compact_agent_stream(AgentStreamStore& store);

// Keeps `event` among the recent ones, dropping the oldest beyond the bounds.
void record_recent_event(AgentStreamStore& store, const Json& event);

}  // namespace vantrel::agent
