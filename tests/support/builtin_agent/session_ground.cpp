/*
 * Saves a session to disk and gives its connection a file to write to in place of a client, so
 * that a test can compare what was sent, what was saved and what is in memory. sent() and
 * saved_file() read the disk again at each call, so they show whatever was written since the last
 * one.
 */
#include "tests/support/builtin_agent/session_ground.h"

#include <fcntl.h>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "base/files.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {

SessionGround::SessionGround(const std::filesystem::path& folder, std::string project_id,
                             std::optional<builtin_agent::PendingTurn> pending, std::vector<Json> messages) {
    std::filesystem::create_directories(folder / "sessions");
    lines_path_ = folder / "sent.jsonl";
    // Truncating drops the lines of an earlier ground in the same folder; appending puts each
    // write at the file's current end.
    lines_fd_ = ::open(lines_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    connection = std::make_shared<builtin_agent::AcpAgentConnection>(lines_fd_);
    session = std::make_shared<builtin_agent::BuiltinSession>();
    session->path = folder / "sessions" / (std::string(kGroundSessionId) + ".json");
    session->id = std::make_shared<const std::string>(kGroundSessionId);
    session->saved.project_id = std::move(project_id);
    session->saved.identity = Json::object();
    session->saved.messages = std::move(messages);
    session->saved.pending = std::move(pending);
    // Saved last, once the fields are filled, so that the file and the in-memory session start out
    // equal.
    MUST(builtin_agent::save_builtin_session(*session));
}

SessionGround::~SessionGround() {
    // The connection was given this descriptor, so a copy of the connection kept longer than the
    // ground must not be written to.
    if (lines_fd_ >= 0) ::close(lines_fd_);
}

std::vector<Json> SessionGround::sent() const {
    std::vector<Json> lines;
    std::istringstream text(read_text(lines_path_));
    for (std::string line; std::getline(text, line);) lines.push_back(MUST(parse_json(line)));
    return lines;
}

// Replies carry no "method", so they compare as an empty string and are left out, as are other
// notifications and requests.
std::vector<Json> SessionGround::sent_updates() const {
    std::vector<Json> updates;
    for (const Json& line : sent())
        if (line.value("method", "") == "session/update") updates.push_back(line["params"]["update"]);
    return updates;
}

Json SessionGround::saved_file() const { return MUST(parse_json(read_text(session->path))); }

builtin_agent::SavedSession SessionGround::in_memory() const {
    // The returned copy is made before the lock is released.
    std::lock_guard session_lock(session->mutex);
    return session->saved;
}

std::filesystem::path SessionGround::sessions_folder() const { return session->path.parent_path(); }

}  // namespace vantrel::testing
