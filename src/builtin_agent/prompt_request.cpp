#include "builtin_agent/prompt_request.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace vantrel::builtin_agent {

namespace {

enum class PromptEnd { completed, failed, timed_out, cancelled };

struct PromptOutcome {
    PromptEnd end = PromptEnd::completed;
    std::optional<Error> error;  // failed or timed out
};

// Gives up the active slot on every way out, the dropped task's too.
class ActiveRequestRelease {
public:
    explicit ActiveRequestRelease(std::shared_ptr<BuiltinAgentServerState> state) : state_(std::move(state)) {}
    ActiveRequestRelease(const ActiveRequestRelease&) = delete;
    ActiveRequestRelease& operator=(const ActiveRequestRelease&) = delete;
    ~ActiveRequestRelease() { release(); }

    void release() {
        if (!state_) return;
        std::lock_guard state_lock(state_->mutex);
        state_->active.reset();
        state_.reset();
    }

private:
    std::shared_ptr<BuiltinAgentServerState> state_;
};

Task<PromptOutcome> wait_for_outcome(const AcpServerContext& context, const AcceptedPrompt& prompt,
                                     std::chrono::steady_clock::time_point deadline) {
    Task<Result<void>> turn = context.options.turn(prompt.request, prompt.session, context.connection);
    auto bounded = race_cancellable(std::move(turn), sleep_until(deadline));
    std::optional<std::optional<Result<void>>> finished = co_await race_cancellable(std::move(bounded), prompt.cancel.wait());
    // A cancel that is due wins over an end that is due as well.
    if (!finished || prompt.cancel.woken()) co_return PromptOutcome{PromptEnd::cancelled, std::nullopt};
    if (!*finished) co_return PromptOutcome{PromptEnd::timed_out, Error("处理超时，请检查模型服务；已完成操作保留")};
    Result<void>& ended = **finished;
    if (!ended.ok()) co_return PromptOutcome{PromptEnd::failed, std::move(ended).error()};
    co_return PromptOutcome{};
}

Json stop_reason(const char* reason) {
    Json result = Json::object();
    result["stopReason"] = reason;
    return result;
}

}  // namespace

Task<void> run_prompt_request(AcpServerContext context, AcceptedPrompt prompt) {
    ActiveRequestRelease active(context.state);
    const auto deadline = std::chrono::steady_clock::now() + context.options.prompt_deadline;
    PromptOutcome outcome = co_await wait_for_outcome(context, prompt, deadline);
    std::shared_ptr<BuiltinSession> session = prompt.session;
    // Named: GCC 12 destroys a lambda temporary inside co_await twice.
    auto save = [session] {
        std::lock_guard session_lock(session->mutex);
        return save_builtin_session(*session);
    };
    Result<void> saved = co_await run_blocking(std::move(save));
    // Given up before the answer: a client that sends its next prompt as
    // soon as it reads the answer must find the slot free.
    active.release();
    AcpAgentConnection& connection = *context.connection;
    // A written answer that fails means the client is gone: nothing is left to tell it.
    Result<void> answered;
    if (!saved.ok()) {
        answered = co_await connection.send_error(prompt.id, to_protocol_error(saved.error()));
    } else if (outcome.end == PromptEnd::completed) {
        answered = co_await connection.send_result(prompt.id, stop_reason("end_turn"));
    } else if (outcome.end == PromptEnd::cancelled) {
        answered = co_await connection.send_result(prompt.id, stop_reason("cancelled"));
    } else {
        answered = co_await connection.send_error(prompt.id, to_protocol_error(*outcome.error));
    }
}

}  // namespace vantrel::builtin_agent
