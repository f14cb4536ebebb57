#pragma once
// A conversation of the built-in agent: its file in the project's agent
// workspace ("viz/sessions/<session id>.json"), the in-memory session behind
// its own lock, and the writer that replaces the file atomically.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::builtin_agent {

// The turn in progress, kept so that the next turn can report it.
struct PendingTurn {
    std::string prompt;       // the full text of the request being answered
    std::string text;         // the reply received so far
    std::vector<Json> tools;  // the tool runs observed so far
};

// The file's content. "messages" are the conversation as the model sees it
// ({"role", "content": [items]} records), held as JSON values; "updates" the
// session/update payloads shown to the client, kept for replay.
struct SavedSession {
    std::string project_id;
    Json identity;
    std::vector<Json> messages;
    std::optional<std::string> provider_model;
    std::optional<PendingTurn> pending;
    std::vector<Json> updates;
};

// Reads a session file's text: keys given twice, a missing "project_id",
// "identity" or "messages", or a member of the wrong kind fail; unknown
// keys are dropped; absent optional members take their defaults.
Result<SavedSession> decode_saved_session(std::string_view text);

// {"project_id", "identity", "messages", "provider_model", "pending",
// "updates"} in that order, null for what is absent.
Json saved_session_json(const SavedSession& saved);

// One open session, shared between the server state and the running turn;
// `mutex` (the session lock) guards `saved` and `path`, and is always taken
// after the server state's lock, never before.
struct BuiltinSession {
    std::mutex mutex;
    std::filesystem::path path;
    SavedSession saved;
    std::shared_ptr<const std::string> id;
};

// Writes the session to its file (atomically, mode 0600). The caller holds
// the session lock.
Result<void> save_builtin_session(const BuiltinSession& session);

}  // namespace vantrel::builtin_agent
