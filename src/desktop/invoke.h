#pragma once
// The command handler of the page's invoke channel: `native_call`,
// `agent_subscribe` and `agent_unsubscribe`, matched exactly.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "base/json.h"

namespace vantrel::desktop {

// Answers one call exactly once: with a JSON value, or a rejection whose
// value is one message text. Later answers are ignored.
class InvokeReply {
public:
    InvokeReply(std::function<void(Json)> resolve, std::function<void(std::string)> reject)
        : resolve_(std::move(resolve)), reject_(std::move(reject)) {}

    void resolve(Json value) {
        if (!answered_.exchange(true)) resolve_(std::move(value));
    }
    void reject(std::string message) {
        if (!answered_.exchange(true)) reject_(std::move(message));
    }

private:
    std::function<void(Json)> resolve_;
    std::function<void(std::string)> reject_;
    std::atomic<bool> answered_{false};
};

struct InvokeMessage {
    std::string command;
    Json args;  // the command's arguments, one object
    std::string window_label;
    std::shared_ptr<InvokeReply> reply;
};

// Whether the command is one of ours. `native_call` and `agent_subscribe`
// run as tasks of the runtime and this returns at once; `agent_unsubscribe`
// is answered before it returns. A declined call is the shell's to reject
// (`unknown_command_message`).
bool handle_invoke(InvokeMessage message);

std::string unknown_command_message(const std::string& command);

}  // namespace vantrel::desktop
