#include "cli/agent_services.h"

#include <unistd.h>

#include "agent/agent_catalog.h"
#include "base/env.h"
#include "builtin_agent/acp_server.h"
#include "builtin_agent/hosted_agent_identity.h"
#include "base/files.h"
#include "base/number_parse.h"
#include "base/unicode.h"
#include "cli/cli_values.h"
#include "store/project_document.h"

namespace vantrel::cli {

Task<Result<void>> run_agent_command(const std::vector<std::string>& words) {
    const std::string* second = word_at(words, 1);
    if (second && *second == "snapshot") {
        if (!word_at(words, 2)) co_return Error("需要项目 ID");
        if (const std::string* cursor = word_at(words, 3)) CO_TRY(parse_u64(*cursor));
        co_return Error("Agent conversations are not built yet");
    }
    if (second && *second == "status") {
        const Json catalogue = co_await run_blocking([] { return agent::agents(); });
        co_return write_all(STDOUT_FILENO, to_compact_json(catalogue) + "\n");
    }
    if (!word_at(words, 2)) co_return Error("需要项目 ID");
    if (!second) co_return Error("需要 Agent 名称");
    if (!word_at(words, 3)) co_return Error("需要消息");
    co_return Error("Agent turns are not built yet");
}

Task<Result<void>> run_acp_command() {
    std::optional<std::string> project = env_var("VANTREL_PROJECT");
    if (!project || !is_valid_utf8(*project)) co_return Error("ACP requires VANTREL_PROJECT");
    auto read = co_await run_blocking([&project] { return store::read_project_document(*project); });
    CO_TRY(std::move(read));
    auto endpoint = co_await run_blocking([] { return builtin_agent::resolve_hosted_agent_endpoint(); });
    CO_TRY(std::move(endpoint));
    builtin_agent::BuiltinAgentServerOptions options{.turn = builtin_agent::unavailable_builtin_agent_turn()};
    co_return co_await builtin_agent::serve_builtin_agent(STDIN_FILENO, STDOUT_FILENO, *project, std::move(options));
}

}  // namespace vantrel::cli
