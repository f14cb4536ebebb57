#pragma once
// The fake agent's side of its pipes: lines read from standard input (each
// one logged), messages written to standard output, and the log file named
// by FAKE_ACP_LOG, one JSON record per line, each tagged with this process.

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/line_splitter.h"

namespace vantrel::fake_acp {

void log_record(Json record);

// Writes every byte to a descriptor, waiting as long as it takes.
void write_all(int fd, const std::string& bytes);
void write_message(const Json& message);

class Inbox {
public:
    // Reads what arrives within `patience` and files it: session/cancel
    // raises the cancel flag, other requests and notifications queue up,
    // responses are kept by id. False at end of input.
    bool pump(std::chrono::milliseconds patience);
    bool ended() const noexcept { return ended_; }

    std::optional<Json> next_message();
    // The response whose id is `id`, taken out.
    std::optional<Json> take_response(const Json& id);

    bool cancel_requested = false;

private:
    void file_line(const std::string& line);

    LineSplitter splitter_{64u << 20, "fake agent: line too long"};
    std::deque<Json> messages_;
    std::map<std::string, Json> responses_;
    bool ended_ = false;
};

}  // namespace vantrel::fake_acp
