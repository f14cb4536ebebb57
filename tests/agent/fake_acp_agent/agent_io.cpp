/*
 * Carries newline-ended JSON between the fake agent and its client, turning input chunks of any
 * size into messages the agent can take one at a time. Each pump does at most one read; splitter_
 * cuts the bytes into lines, and file_line sorts them into the cancel flag, messages_ or
 * responses_. Taking a message or response never reads, so a caller has to pump between attempts.
 * Messages already queued can still be taken after input ends.
 */
#include "tests/agent/fake_acp_agent/agent_io.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "base/env.h"

namespace vantrel::fake_acp {

void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        // Gives up silently, so a client that closed its end costs the rest of the bytes and is
        // not reported.
        if (count <= 0) return;
        done += static_cast<std::size_t>(count);
    }
}

void log_record(Json record) {
    const auto path = env_var("FAKE_ACP_LOG");
    if (!path) return;
    record["pid"] = static_cast<std::int64_t>(::getpid());
    const int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // One write per record: records of several agents never interleave.
    write_all(fd, to_compact_json(record) + "\n");
    ::close(fd);
}

void write_message(const Json& message) { write_all(STDOUT_FILENO, to_compact_json(message) + "\n"); }

bool Inbox::pump(std::chrono::milliseconds patience) {
    if (ended_) return false;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(patience.count()));
    // A timeout is not the end of input, so the caller may pump again.
    if (ready <= 0) return true;
    char chunk[65536];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) return true;
    if (count <= 0) {
        ended_ = true;
        // A last line without a line feed is still filed before the end is reported.
        if (splitter_.has_partial_line()) file_line(splitter_.take_partial_line());
        return false;
    }
    (void)splitter_.push(std::string_view(chunk, static_cast<std::size_t>(count)),
                         [this](std::string line) { file_line(line); });
    return true;
}

void Inbox::file_line(const std::string& line) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    log_record(Json{{"received", text}});
    auto parsed = parse_json(text);
    if (!parsed.ok() || !parsed->is_object()) return;
    Json message = std::move(*parsed);
    if (message.contains("method")) {
        // A cancel reaches the prompt that came before it, not a later one.
        if (message["method"] == "session/cancel") cancel_requested = true;
        else if (message["method"] == "session/prompt") cancel_requested = false;
        if (message["method"] != "session/cancel") messages_.push_back(std::move(message));
        return;
    }
    // The compact JSON text is the key, so id 1 and id "1" stay apart; a repeated id replaces the
    // response still waiting.
    if (const Json* id = json_member(message, "id")) responses_[to_compact_json(*id)] = std::move(message);
}

std::optional<Json> Inbox::next_message() {
    if (messages_.empty()) return std::nullopt;
    Json message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

std::optional<Json> Inbox::take_response(const Json& id) {
    const auto found = responses_.find(to_compact_json(id));
    if (found == responses_.end()) return std::nullopt;
    Json response = std::move(found->second);
    responses_.erase(found);
    return response;
}

}  // namespace vantrel::fake_acp
