/*
 * Runs the "agent" and "acp" words of the command line. Words are picked by place through word_at,
 * store and catalogue work is handed to run_blocking, and each "agent" answer leaves as one line
 * of compact JSON on standard output. "snapshot" and "status" are tested first, so any other
 * second word is taken as an agent's name. The ACP command instead gives standard input and output
 * to the server once its preconditions hold.
 */
#include "cli/agent_services.h"

#include <unistd.h>

#include "agent/agent_catalog.h"
#include "agent/agent_snapshot.h"
#include "agent/agent_turn.h"
#include "agent/stream_job_sync.h"
#include "base/env.h"
#include "builtin_agent/acp_server.h"
#include "builtin_agent/builtin_agent_turn.h"
#include "builtin_agent/hosted_agent_identity.h"
#include "base/files.h"
#include "base/number_parse.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "cli/cli_values.h"
#include "store/project_document.h"

namespace vantrel::cli {

Task<Result<void>> run_agent_command(const std::vector<std::string>& words) {
    const std::string* second = word_at(words, 1);
    if (second && *second == "snapshot") {
        const std::string* project = word_at(words, 2);
        if (!project) co_return Error("需要项目 ID");
        const std::string* cursor_word = word_at(words, 3);
        // The lambda borrows locals and, through them, `words`; the caller has to keep that vector
        // alive until the task ends.
        auto answered = co_await run_blocking([&]() -> Result<Json> {
            // Jobs are synced before the snapshot is taken, and also before the cursor is parsed,
            // so a malformed cursor fails only after the sync.
            TRY(agent::sync_project_jobs_to_stream(*project));
            std::optional<std::uint64_t> cursor;
            if (cursor_word) cursor = TRY(parse_u64(*cursor_word));
            return agent::agent_snapshot(*project, cursor);
        });
        const Json answer = CO_TRY(std::move(answered));
        co_return write_all(STDOUT_FILENO, to_compact_json(answer) + "\n");
    }
    if (second && *second == "status") {
        const Json catalogue = co_await run_blocking([] { return agent::agents(); });
        co_return write_all(STDOUT_FILENO, to_compact_json(catalogue) + "\n");
    }
    // Looked at before the agent name, so a bare "agent" and "agent x" both report the missing
    // project.
    if (!word_at(words, 2)) co_return Error("需要项目 ID");
    if (!second) co_return Error("需要 Agent 名称");
    const std::string* message = word_at(words, 3);
    if (!message) co_return Error("需要消息");
    agent::ProposalRequest request;
    request.id = *word_at(words, 2);
    request.prompt = *message;
    request.agent = *second;
    request.history = Json::array();
    request.request_id = new_uuid_v4();
    auto turn = co_await agent::run_agent_turn(std::move(request));
    const Json result = CO_TRY(std::move(turn));
    co_return write_all(STDOUT_FILENO, to_compact_json(result) + "\n");
}

// "agent x" alone already counts as a turn, although run_agent_command then rejects it; a bare
// "agent" does not.
bool is_agent_turn_command(const std::vector<std::string>& words) {
    const std::string* second = word_at(words, 1);
    return !words.empty() && words[0] == "agent" && second && *second != "snapshot" && *second != "status";
}

Task<Result<void>> run_acp_command() {
    std::optional<std::string> project = env_var("VANTREL_PROJECT");
    if (!project || !is_valid_utf8(*project)) co_return Error("ACP requires VANTREL_PROJECT");
    // Document and endpoint are fetched only to see that they can be; both values are dropped. A
    // failure here ends the command before the server touches standard output.
    auto read = co_await run_blocking([&project] { return store::read_project_document(*project); });
    CO_TRY(std::move(read));
    auto endpoint = co_await run_blocking([] { return builtin_agent::resolve_hosted_agent_endpoint(); });
    CO_TRY(std::move(endpoint));
    builtin_agent::BuiltinAgentServerOptions options{.turn = builtin_agent::builtin_agent_turn()};
    co_return co_await builtin_agent::serve_builtin_agent(STDIN_FILENO, STDOUT_FILENO, *project, std::move(options));
}

}  // namespace vantrel::cli
