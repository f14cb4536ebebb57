// Times `prepare_model_request` on a long built-in agent conversation (200
// messages, 10 user turns, 40 KB tool outputs, eight 1 MiB frames returned
// by tools) against one compact serialisation of the same request's body.
// Preparation measures the body (two serialisations) once per pass and makes
// at most T + 2 passes for T user turns, so the ratio stays near a small
// multiple of T + 2 whatever the conversation holds.

#include <cstdio>
#include <string>

#include "bench/bench_timing.h"
#include "builtin_agent/chat_completions_body.h"
#include "builtin_agent/model_request_preparation.h"

namespace {

using namespace vantrel;
using bench::milliseconds_per_call;
using namespace vantrel::builtin_agent;

constexpr int kTurns = 10;
constexpr int kMessages = 200;
constexpr std::size_t kFrameBytes = 1u << 20;
constexpr std::size_t kToolOutputBytes = 40'000;

ModelRequest long_conversation() {
    ModelRequest request{.preamble = "You edit videos.",
                         .model = "vantrel-auto",
                         .additional_params = Json{{"reasoning", {{"effort", "medium"}}}}};
    const int per_turn = kMessages / kTurns;  // user, then pairs of call and result, then a reply
    int frames = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        request.history.push_back(user_text_message("Current user request: turn " + std::to_string(turn)));
        for (int step = 0; step < (per_turn - 2) / 2; ++step) {
            const std::string id = "call_" + std::to_string(turn) + "_" + std::to_string(step);
            request.history.push_back(AssistantMessage{std::nullopt, {ToolCall{.id = id, .function = {"get_project", "{}"}}}});
            ToolResult result{.id = id, .content = {TextContent{std::string(kToolOutputBytes, 'o')}}};
            if (turn >= kTurns - 2 && frames < 8 && step % 2 == 0) {
                result.content.emplace_back(ImageContent{.data = std::string(kFrameBytes, 'Q'), .media_type = "image/png"});
                ++frames;
            }
            request.history.push_back(UserMessage{{std::move(result)}});
        }
        request.history.push_back(assistant_text_message("Done with turn " + std::to_string(turn)));
    }
    return request;
}

}  // namespace

int main() {
    const ModelRequest request = long_conversation();
    constexpr int kRounds = 5;
    std::size_t body_bytes = 0;
    const double serialise = milliseconds_per_call(kRounds, [&] {
        body_bytes = to_compact_json(MUST(chat_completions_body(request, "vantrel", CompletionMode::streaming))).size();
    });
    std::size_t kept = 0;
    const double prepare = milliseconds_per_call(kRounds, [&] {
        kept = MUST(prepare_model_request(request, CompletionMode::streaming)).history.size();
    });
    std::printf("request: %zu messages, %d user turns, body %zu bytes; prepared: %zu messages\n",
                request.history.size(), kTurns, body_bytes, kept);
    std::printf("one compact serialisation          %9.2f ms\n", serialise);
    std::printf("prepare_model_request              %9.2f ms\n", prepare);
    std::printf("ratio prepare / serialisation      %9.2f   (passes at most T + 2 = %d)\n", prepare / serialise,
                kTurns + 2);
    return 0;
}
