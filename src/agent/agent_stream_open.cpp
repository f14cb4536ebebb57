// Opening a conversation store: ownership, snapshot, replay and repair.
#include <cerrno>
#include <limits>
#include <sys/stat.h>

#include "agent/agent_stream_store.h"
#include "agent/apply_stream_event.h"
#include "agent/stream_log_file.h"
#include "base/files.h"
#include "base/json_fields.h"

namespace vantrel::agent {

namespace {

constexpr std::uint64_t kMaxSnapshotBytes = 512ull << 20;

Result<void> make_private_folder(const std::filesystem::path& directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) return Error::from_errno(ec.value());
    if (::chmod(directory.c_str(), 0700) != 0) return Error::from_errno(errno);
    return {};
}

Result<State> load_snapshot(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return State();
    const std::string text = TRY(read_regular_file(file, kMaxSnapshotBytes));
    return decode_state(TRY(parse_json_unique_keys(text)));
}

// Snapshot files of a compaction killed before its rename. Only the owner
// may remove them: another opener's compaction could be writing one now.
void remove_stray_snapshot_temps(const AgentStreamStore& store) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(store.directory, error)) {
        if (!is_atomic_write_temp_name(entry.path().filename().string(), store.snapshot_file())) continue;
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored)) std::filesystem::remove(entry.path(), ignored);
    }
}

// Applies the logged events the snapshot does not hold yet. The first line
// that is not a JSON value, also one torn inside a character by a crash,
// ends the replay: it and what follows were never completely written.
void replay_log(AgentStreamStore& store, std::string_view log) {
    while (!log.empty()) {
        const std::size_t end = log.find('\n');
        std::string_view line = log.substr(0, end);
        log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        auto event = parse_json(line);
        if (!event.ok()) return;
        const Json& cursor = member_or_null(*event, "cursor");
        if (cursor.is_number_unsigned() && cursor.get<std::uint64_t>() > store.state.cursor) {
            apply_agent_stream_event(store.state, *event);
        }
        record_recent_event(store, *event);
    }
}

// What a process that ended mid-request left behind cannot go on.
void repair_after_previous_owner(State& state) {
    for (Json& run : state.runs) {
        if (!string_member_equals(run, "status", "running")) continue;
        run["status"] = "interrupted";
        Json* tools = json_member(run, "tools");
        if (tools == nullptr || !tools->is_object()) continue;
        for (auto& [id, tool] : tools->items()) {
            if (string_member_equals(tool, "status", "pending") || string_member_equals(tool, "status", "in_progress")) {
                tool["status"] = "interrupted";
            }
        }
    }
    state.permissions.clear();
}

}  // namespace

Result<std::unique_ptr<AgentStreamStore>> open_agent_stream(const std::filesystem::path& directory) {
    TRY(make_private_folder(directory));
    std::optional<FileLock> lock = TRY(FileLock::try_acquire(directory / "owner.lock", 0600));
    if (!lock) return Error(std::string(kOwnerBusyMessage));
    auto store = std::make_unique<AgentStreamStore>(directory, std::move(*lock));
    remove_stray_snapshot_temps(*store);
    store->state = TRY(load_snapshot(store->snapshot_file()));
    if (const auto log = TRY(read_log_if_present(store->log_file()))) replay_log(*store, *log);
    repair_after_previous_owner(store->state);
    const std::uint64_t cursor = store->state.cursor;
    store->replay_floor = cursor == 0 ? 0 : (cursor == std::numeric_limits<std::uint64_t>::max() ? cursor : cursor + 1);
    TRY(compact_agent_stream(*store));
    return store;
}

}  // namespace vantrel::agent
