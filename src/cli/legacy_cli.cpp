/*
 * Routes the words of a command line to the structured runner or, for the older form, to a handler
 * picked by the first word. Structured words leave first, before the data directory is ensured;
 * every older command passes that step. Tool runs share one path: dispatch, wait if the tool
 * answered with a running job, then pretty-print the final document. Failures are returned as
 * errors, not printed here.
 */
#include "cli/legacy_cli.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

#include "base/files.h"
#include "base/json_fields.h"
#include "cli/agent_services.h"
#include "cli/cli_values.h"
#include "cli/command_table.h"
#include "cli/error_classes.h"
#include "cli/mcp_server.h"
#include "media/job_record_watch.h"
#include "media/local_jobs.h"
#include "store/data_directory.h"
#include "store/project_storage.h"
#include "tools/dispatch_tool.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

constexpr auto kJobPollInterval = std::chrono::milliseconds(500);

Result<void> print_line(std::string text) {
    text += '\n';
    return write_all(STDOUT_FILENO, text);
}

Result<void> print_pretty(const Json& value) { return print_line(to_pretty_json(value)); }
Result<void> print_compact(const Json& value) { return print_line(to_compact_json(value)); }

// Reads the record of a job that a tool started whenever a record is
// written, until it leaves "running"; only an interruption ends the wait
// early. A job whose process died writes nothing: it is found interrupted,
// as the listing finds it, at the latest one interval later.
Task<Result<Json>> wait_for_started_job(const Json& started) {
    std::string job_id(CO_TRY(require_string_field(started, "id")));
    // Opened before the first read, so that no write after it goes unseen.
    Result<media::JobRecordWatch> opened = co_await run_blocking([] { return media::JobRecordWatch::open(); });
    // A watch that fails to open is no reason to fail the command: the loop goes on with the
    // interval alone.
    media::JobRecordWatch watch = opened.ok() ? std::move(opened).value() : media::JobRecordWatch::none();
    for (;;) {
        Result<Json> read = co_await run_blocking([&] { return media::read_job_record(job_id); });
        Json record = CO_TRY(std::move(read));
        if (string_member_equals(record, "status", "done")) co_return record;
        if (!string_member_equals(record, "status", "running"))
            co_return Error(to_compact_json(member_or_null(record, "error")));
        co_await watch.changed_or_after(kJobPollInterval);
    }
}

// A null arguments_word stands for an empty object; text that is not JSON fails before the tool is
// dispatched.
Task<Result<void>> run_tool_and_wait(std::string name, const std::string* arguments_word) {
    Json arguments = CO_TRY(parse_json(arguments_word ? std::string_view(*arguments_word) : "{}"));
    // GCC 12 cannot compile a co_await inside CO_TRY's statement expression.
    Result<Json> result = co_await tools::dispatch_tool(std::move(arguments), std::move(name), std::nullopt);
    // Only a result with status "running" is waited for, and the job's final record then replaces
    // it; every other result is printed as it came.
    if (result.ok() && string_member_equals(*result, "status", "running"))
        result = co_await wait_for_started_job(*result);
    if (!result.ok()) co_return std::move(result).error();
    co_return print_pretty(*result);
}

Result<void> run_projects_directory(const std::vector<std::string>& words) {
    if (words.size() == 1) return print_pretty(TRY(store::get_project_storage()));
    if (words.size() > 2) return Error("用法：vantrel projects-directory [绝对路径 | --default]");
    std::optional<std::filesystem::path> location;
    if (words[1] != "--default") location = std::filesystem::path(words[1]);
    return print_pretty(TRY(store::set_project_storage(location)));
}

// The first --project counts. As the last word it has no value, and the result is the same as
// without the flag: no bound project.
std::optional<std::string> bound_project_of(const std::vector<std::string>& words) {
    auto flag = std::find(words.begin(), words.end(), "--project");
    if (flag == words.end() || std::next(flag) == words.end()) return std::nullopt;
    return *std::next(flag);
}

}  // namespace

// The words must not be empty, as the first one is read at once.
Task<Result<void>> dispatch_cli_command(std::vector<std::string> words) {
    // A leading cli forces the structured form and is dropped, so the words after it skip the
    // is_structured_cli test.
    if (words.front() == "cli") {
        words.erase(words.begin());
        co_return co_await classify_cli_error(std::move(words));
    }
    if (is_structured_cli(words)) co_return co_await classify_cli_error(std::move(words));

    Result<void> data_directory = co_await run_blocking([] { return store::ensure_data_directory(); });
    CO_TRY(std::move(data_directory));
    // This refers into words, which must stay unmoved from here on; the awaited lambda below
    // borrows words as well.
    const std::string& first = words.front();
    if (first == "projects-directory") co_return co_await run_blocking([&] { return run_projects_directory(words); });
    if (first == "acp") co_return co_await run_acp_command();
    if (first == "mcp") co_return co_await run_mcp_server(bound_project_of(words));
    if (first == "list") co_return co_await run_tool_and_wait("list_projects", nullptr);
    if (first == "tool") {
        const std::string* name = word_at(words, 1);
        if (!name) co_return Error("需要工具名");
        co_return co_await run_tool_and_wait(*name, word_at(words, 2));
    }
    if (first == "tools") co_return print_compact(tools::build_tool_catalog());
    if (first == "doctor") co_return co_await run_tool_and_wait("doctor", nullptr);
    if (first == "--version") co_return print_line("vantrel " VANTREL_VERSION);
    if (first == "agent") co_return co_await run_agent_command(words);
    // Any other first word is taken as a tool name and the second as its JSON arguments, so
    // list_projects alone acts like list.
    co_return co_await run_tool_and_wait(first, word_at(words, 1));
}

}  // namespace vantrel::cli
