/*
 * Carries one highlight question from project to store: read the document, turn its captions into
 * lines, put them to a hosted model or an agent, check the reply against the same captions, then
 * write. A failing step ends the coroutine with its error, and the write comes last, so earlier
 * failures leave the project as it was.
 */
#include "agent/caption_highlights.h"

#include <string_view>
#include <vector>

#include "agent/agent_caption_highlights.h"
#include "agent/caption_highlight_answer.h"
#include "agent/caption_highlight_prompt.h"
#include "agent/hosted_caption_highlights.h"
#include "base/json_fields.h"
#include "store/caption_highlights.h"
#include "store/project_document.h"
#include "tools/tool_arguments.h"

namespace vantrel::agent {

namespace {

enum class Road { hosted, agent };

// Names are compared exactly, case included: "codex" gives Road::agent, while "Codex" matches
// neither list and fails.
Result<Road> road_of(std::string_view agent) {
    for (std::string_view hosted : {"", "viz", "api", "goose", "builtin"})
        if (agent == hosted) return Road::hosted;
    for (std::string_view external : {"codex", "claude", "kimi"})
        if (agent == external) return Road::agent;
    return Error("不支持的 Agent");
}

}  // namespace

Task<Result<Json>> highlight_captions(std::string project_id, std::uint64_t revision, std::string agent,
                                      HighlightTimings timings) {
    auto loaded = co_await run_blocking([&] { return store::read_project_document(project_id); });
    const Json document = CO_TRY(std::move(loaded));
    const Json& captions = *CO_TRY(require_array_field(member_or_null(document, "timeline"), "captions"));
    if (captions.empty()) co_return Error("请先转录文稿");
    const std::vector<std::string> lines = CO_TRY(tools::format_id_text_lines(captions));
    const std::string prompt = caption_highlight_base_prompt(lines);

    const Road road = CO_TRY(road_of(agent));
    // Only a starting value, replaced on either branch below.
    Result<std::string> asked = Error("");
    if (road == Road::hosted) asked = co_await ask_hosted_model(project_id, prompt);
    else asked = co_await ask_agent_once(project_id, agent, caption_highlight_agent_prompt(prompt), timings);
    const std::string reply = CO_TRY(std::move(asked));

    const store::CaptionHighlights highlights = CO_TRY(read_caption_highlights_answer(reply, captions));
    // `revision` is the caller's, not one read here: the answer can take minutes, and the project
    // may have changed meanwhile.
    co_return co_await run_blocking([&] { return store::apply_caption_highlights(project_id, revision, highlights); });
}

}  // namespace vantrel::agent
