#pragma once
// A built-in agent session for tests of the turn and its hooks: the session
// file in a folder of the test's own, and an ACP connection whose lines go to
// a file, read back as the client would have received them.
//
//   testing::SessionGround ground(folder, project.id);
//   ... run a hook or a turn on ground.session and ground.connection ...
//   EXPECT_EQ(ground.sent().size(), 2u);
//   EXPECT_EQ(ground.saved_file()["pending"], nullptr);

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "builtin_agent/acp_agent_connection.h"
#include "builtin_agent/builtin_session.h"

namespace vantrel::testing {

inline constexpr const char* kGroundSessionId = "3f1d2c4b-8e7a-4f6b-9c0d-1a2b3c4d5e6f";

class SessionGround {
public:
    // The session "<folder>/sessions/<id>.json", saved at once, with the
    // given history and pending turn.
    SessionGround(const std::filesystem::path& folder, std::string project_id,
                  std::optional<builtin_agent::PendingTurn> pending = std::nullopt,
                  std::vector<Json> messages = {});
    ~SessionGround();
    SessionGround(const SessionGround&) = delete;
    SessionGround& operator=(const SessionGround&) = delete;

    std::shared_ptr<builtin_agent::BuiltinSession> session;
    std::shared_ptr<builtin_agent::AcpAgentConnection> connection;

    // Every message written to the connection so far, parsed.
    std::vector<Json> sent() const;
    // The "update" of each session/update written so far.
    std::vector<Json> sent_updates() const;
    // The session file as it is on disk now.
    Json saved_file() const;
    // A copy of the in-memory session's content, taken under its lock.
    builtin_agent::SavedSession in_memory() const;
    // The folder of the session file.
    std::filesystem::path sessions_folder() const;

private:
    std::filesystem::path lines_path_;
    int lines_fd_ = -1;
};

}  // namespace vantrel::testing
