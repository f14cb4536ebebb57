/*
 * Carries one structured command from its words to one printed JSON document. A run parses the
 * options and answers version, install, help and discovery at once; for the rest it chooses a
 * command with its schema, builds and validates the arguments, checks the options against the
 * command, executes it and shapes the result. The steps share their findings through the run's
 * members, so their order in run() matters. Failures of the command line's own checks also set an
 * error class, which is returned beside the result.
 */
#include "cli/structured_cli.h"

#include <algorithm>
#include <utility>

#include "base/json_fields.h"
#include "cli/cli_command_schemas.h"
#include "cli/cli_own_commands.h"
#include "cli/cli_project.h"
#include "cli/cli_values.h"
#include "cli/command_table.h"
#include "cli/help_documents.h"
#include "cli/job_waiting.h"
#include "cli/launcher_install.h"
#include "cli/preview_image_output.h"
#include "cli/result_output.h"
#include "cli/tool_arguments_from_options.h"
#include "store/data_directory.h"
#include "store/locked_project.h"
#include "store/project_document.h"
#include "tools/dispatch_tool.h"
#include "tools/tool_argument_validation.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

// Has static storage, so the view handed out by error_class() stays valid after the run object is
// gone.
constexpr std::string_view kInvalidArgument = "INVALID_ARGUMENT";

constexpr std::string_view kGenerationDraftNote =
    "CLI draft only: no native conversation card was displayed and no paid job was submitted. Review model "
    "parameters and exact quote before requesting generation with user authorization.";

// The whole list must match in length and order: "clip add extra" is not "clip add".
bool words_are(const std::vector<std::string>& words, std::initializer_list<std::string_view> expected) {
    return std::equal(words.begin(), words.end(), expected.begin(), expected.end());
}

// Serves a single run: execute() and the other steps move the words, arguments and opened project
// out of the members, so run() cannot be repeated on the same object.
class StructuredRun {
public:
    explicit StructuredRun(std::vector<std::string> words) : words_(std::move(words)) {}

    Task<Result<void>> run();
    std::string_view error_class() const { return error_class_; }

private:
    Result<void> print(const Json& value) const { return print_result(value, options_); }
    // The outer Result carries a failed check and the inner one the outcome of an answer already
    // given; both end the run. Only an empty optional lets it go on.
    Result<std::optional<Result<void>>> run_without_data_directory();
    Result<void> run_discovery();
    Result<void> choose_command();
    Result<void> build_arguments();
    Result<void> check_project(const std::string& project_id);
    Result<void> apply_output_option();
    Result<void> check_gates() const;
    bool is_own_edit() const;
    Result<void> check_revision_supplied();
    Task<Result<Json>> execute();
    Task<Result<Json>> finish_result(Json result);
    bool shows_timeline() const { return !from_tool_call_ && words_are(positional_, {"timeline", "show"}); }
    // Dereferences `tool_`, so it may be called only on the path where a catalogue tool was
    // chosen.
    tools::ToolScope scope() const { return tool_->cli.unscoped ? std::nullopt : project_; }
    std::string_view tool_name() const { return tool_ ? std::string_view(tool_->name) : std::string_view(); }
    // The command line's own commands get a default CliUse, so callers can read its settings
    // without testing for a tool.
    const tools::CliUse& cli_use() const {
        static const tools::CliUse own_command;
        return tool_ ? tool_->cli : own_command;
    }
    // The command line's own checks (options, input, words, gates, field
    // selection, the revision precondition) fail with a bad argument
    // whatever their words; the work itself is classed by its words.
    template <typename T>
    Result<T> usage_check(Result<T> result) {
        if (!result.ok()) error_class_ = kInvalidArgument;
        return result;
    }
    Error usage_error(std::string message) {
        error_class_ = kInvalidArgument;
        return Error(std::move(message));
    }
    // Needs the schema that choose_command sets, and so must not be called before it.
    const Json& properties() const { return member_or_null(*schema_, "properties"); }
    bool schema_has_property(std::string_view key) const {
        return properties().is_object() && properties().contains(key);
    }

    std::vector<std::string> words_;
    std::vector<std::string> positional_;
    OptionTable options_;
    // From --timeout; without a value the job wait and own commands receive an empty limit.
    std::optional<double> wait_limit_;
    const tools::ToolDefinition* tool_ = nullptr;  // null for the command line's own commands
    bool from_tool_call_ = false;
    // Points either into the tool's descriptor or at `own_schema_` in this same object, so the run
    // must stay in place once a command is chosen.
    const Json* schema_ = nullptr;
    Json own_schema_;
    Json arguments_;
    std::optional<std::string> project_;
    // What checking the project read, kept so that nothing reads it again:
    // the document for an own command, the project held open for an edit.
    std::optional<Json> project_document_;
    std::optional<store::LockedProject> opened_project_;
    // Set only after validation. Steps that run earlier, such as check_project, must ask the
    // options instead.
    bool dry_run_ = false;
    // Stays empty unless one of the usage checks fails.
    std::string_view error_class_;
};

// Steps that answer from the words alone: version, install, help and
// discovery never touch the data directory. Nothing: the command goes on.
Result<std::optional<Result<void>>> StructuredRun::run_without_data_directory() {
    using Answer = std::optional<Result<void>>;
    // Read before any answer is chosen, so a malformed --timeout fails even next to --version or
    // --help.
    wait_limit_ = TRY(usage_check(get_number_option(options_, "timeout")));
    if (has_option(options_, "version")) return Answer(print(build_version_document()));
    if (words_are(positional_, {"install"})) {
        if (has_option(options_, "help")) return Answer(print(build_install_help()));
        return Answer(print(TRY(install_launcher(options_))));
    }
    // Having no command words means help, and this return is also what lets the front() call below
    // rely on a word being there.
    if (positional_.empty() || has_option(options_, "help"))
        return Answer(print(TRY(usage_check(build_help_document(positional_)))));
    // Tested ahead of discovery to give the missing name its own message instead of the general
    // usage line.
    if (words_are(positional_, {"tools", "schema"})) return usage_error("tools schema requires one tool name");
    if (positional_.front() == "tools") return Answer(run_discovery());
    return Answer();
}

Result<void> StructuredRun::run_discovery() {
    if (has_option(options_, "input") || has_option(options_, "dry-run"))
        return usage_error("Discovery does not accept --input or --dry-run");
    if (positional_.size() >= 2 && positional_[1] == "list") {
        if (positional_.size() > 2) return usage_error("Unexpected command arguments");
        Json listed = TRY(usage_check(list_tools(options_)));
        // The list goes through the same shaping as a command's result, so paging and field
        // selection work on it too.
        return print(TRY(usage_check(shape_result(std::move(listed), options_, "tools"))));
    }
    if (positional_.size() == 3 && positional_[1] == "schema")
        return print(TRY(usage_check(show_tool_schema(positional_[2]))));
    return usage_error("Use tools list or tools schema <name>");
}

// Sets the schema, and the tool when there is one. The caller passes the outcome through
// usage_check, so the errors here need no class of their own.
Result<void> StructuredRun::choose_command() {
    std::string_view name;
    if (positional_.front() == "tool") {
        if (positional_.size() != 3 || positional_[1] != "call")
            return Error("Use tool call <name> --input file.json");
        name = positional_[2];
        from_tool_call_ = true;
    } else if (words_are(positional_, {"doctor"})) {
        name = "doctor";
    } else {
        if (positional_.size() != 2) return Error("Use <group> <command>; read --help");
        // The first matching row wins. Without a match `name` stays empty and the words are looked
        // up among the command line's own schemas below.
        for (const CliCommandRow& row : cli_command_table())
            if (row.group == positional_[0] && row.command == positional_[1]) {
                name = row.tool;
                break;
            }
    }
    if (!name.empty()) {
        const Json* descriptor = TRY(require_tool_descriptor(name));
        tool_ = tools::find_tool(name);
        schema_ = &member_or_null(*descriptor, "inputSchema");
        return ok();
    }
    std::optional<Json> own = cli_command_schema(positional_);
    if (!own) return Error("Unknown command");
    // Stored in the member before its address is taken, because the local optional ends with this
    // function.
    own_schema_ = std::move(*own);
    schema_ = &own_schema_;
    return ok();
}

// Resolving the project calls back into check_project, which may open it for writing. The folder
// option is replaced first because resolving reads the same options. Errors from those two steps
// keep their own class; bad options and a bad output path count as bad arguments.
Result<void> StructuredRun::build_arguments() {
    arguments_ = TRY(usage_check(build_tool_arguments(options_, properties())));
    TRY(replace_project_folder_option(options_));
    project_ = TRY(resolve_cli_project(options_, arguments_,
                                       [this](const std::string& project_id) { return check_project(project_id); }));
    if (project_) place_cli_project(arguments_, properties(), *project_);
    return usage_check(apply_output_option());
}

// An edit that will write takes the project's lock here and reads the
// document once under it; every later step of the run shares that read.
Result<void> StructuredRun::check_project(const std::string& project_id) {
    const bool writes_timeline = is_own_edit() || tool_name() == "set_timeline";
    // A dry run writes nothing, so it takes the plain read below instead of opening the project
    // for an edit.
    if (writes_timeline && !has_option(options_, "dry-run")) {
        opened_project_.emplace(TRY(store::LockedProject::open(project_id)));
        return ok();
    }
    // For a catalogue tool the read only proves that the project can be read, and the document is
    // dropped. An own command keeps it for execute().
    Json document = TRY(store::read_project_document(project_id));
    if (!tool_) project_document_ = std::move(document);
    return ok();
}

// Does nothing when the schema has no "outputPath"; --output is then left for check_gates to
// refuse or for the preview image to use.
Result<void> StructuredRun::apply_output_option() {
    if (!schema_has_property("outputPath") || !has_option(options_, "output")) return ok();
    const std::optional<std::string> output = TRY(get_option_value(options_, "output"));
    // The path may already have come in with the arguments, and neither source silently wins.
    if (arguments_.contains("outputPath")) return Error("Output supplied twice");
    arguments_["outputPath"] = TRY(make_absolute_path(*output)).string();
    return ok();
}

// Rejects options that the chosen command would otherwise ignore. It runs before execute(), so a
// refused combination has changed nothing in the project.
Result<void> StructuredRun::check_gates() const {
    if (has_option(options_, "output") && !schema_has_property("outputPath") && !cli_use().image_output)
        return Error("--output requires an image preview or export command");
    if ((has_option(options_, "from") || has_option(options_, "to")) && !cli_use().time_filter)
        return Error("--from/--to apply to transcript show/search");
    // Own edits pass whatever the default settings say; a tool passes only if its catalogue entry
    // gives dry runs a meaning.
    if (dry_run_ && !is_own_edit() && cli_use().dry_run == tools::CliDryRun::refused)
        return Error("--dry-run supports timeline, clip edits and story plans");
    return ok();
}

// The words alone do not decide: if the command table maps the same pair to a catalogue tool,
// `tool_` is set and this is false.
bool StructuredRun::is_own_edit() const {
    return !tool_ && (words_are(positional_, {"clip", "add"}) || words_are(positional_, {"clip", "patch"}) ||
                      words_are(positional_, {"clip", "remove"}) || words_are(positional_, {"timeline", "patch"}));
}

// An own edit must name the revision it read. Without a project the edit
// fails for that first, so the check waits for one; comparing the revision
// with the project's stays with the edit.
Result<void> StructuredRun::check_revision_supplied() {
    if (!is_own_edit() || !project_) return ok();
    TRY(usage_check(require_supplied_revision(arguments_)));
    return ok();
}

// Own commands and catalogue tools part here. Either way the arguments and any opened project are
// handed over, so no later step may use them.
Task<Result<Json>> StructuredRun::execute() {
    if (!tool_) {
        OwnCommandRun own{positional_,
                          std::move(arguments_),
                          project_,
                          dry_run_,
                          wait_limit_,
                          std::exchange(project_document_, std::nullopt),
                          std::exchange(opened_project_, std::nullopt)};
        co_return co_await run_own_command(std::move(own));
    }
    // Without --dry-run the mode becomes `refused`, which here simply means an ordinary dispatch.
    // A dry run of a tool that really refuses it was already stopped by check_gates.
    const tools::CliDryRun dry_run = dry_run_ ? tool_->cli.dry_run : tools::CliDryRun::refused;
    if (dry_run == tools::CliDryRun::timeline_check)
        co_return co_await run_blocking([&] { return dry_run_set_timeline(arguments_); });
    // A dry run of a plan only checks it.
    std::string name = dry_run == tools::CliDryRun::as_check_story_plan ? "check_story_plan" : tool_->name;
    // The opened project is present only for a writing set_timeline, which then works on the
    // document read when the project was checked.
    co_return co_await tools::dispatch_tool(std::move(arguments_), std::move(name), scope(),
                                            std::exchange(opened_project_, std::nullopt));
}

// The order matters: waiting replaces the result with the job's outcome, so the draft note and the
// image are handled after it, and shaping comes last to see the final members.
Task<Result<Json>> StructuredRun::finish_result(Json result) {
    if (shows_timeline()) {
        Json shown = Json::object();
        // Three members are picked by hand, and the project's "id" is renamed to "projectId".
        shown["projectId"] = member_or_null(result, "id");
        shown["revision"] = member_or_null(result, "revision");
        shown["timeline"] = member_or_null(result, "timeline");
        result = std::move(shown);
    }
    if (const std::optional<tools::CliJobWait> wait = cli_use().job_wait) {
        // There are two ways to wait. A tool marked `always` waits unasked, but only if its result
        // says "running"; the others wait only when --wait is given.
        const bool started_running = wait->always && string_member_equals(result, "status", "running");
        if (started_running || (!wait->always && has_option(options_, "wait"))) {
            Result<Json> waited = co_await wait_for_job(std::move(result), std::string(wait->kind), project_, wait_limit_);
            result = CO_TRY(std::move(waited));
        }
    }
    if (cli_use().generation_draft && result.is_object()) {
        result["instructions"] = kGenerationDraftNote;
        result["uiDisplayed"] = false;
    }
    // Saved before shaping, so --fields can select the "path" and "bytes" that take the image's
    // place.
    if (carries_preview_image(result)) {
        const std::optional<std::string> output = CO_TRY(get_option_value(options_, "output"));
        Result<Json> saved =
            co_await run_blocking([&] { return save_preview_image(std::move(result), output, project_); });
        result = CO_TRY(std::move(saved));
    }
    if (shows_timeline()) {
        // The projection is already the small form; summarising it (it has a
        // revision and a timeline) would print a summary of nothing.
        OptionTable shaping = options_;
        // Works on a copy, and try_emplace leaves a --full given by the user as it was. The added
        // option makes shape_result strip history without summarising.
        shaping.try_emplace("full");
        co_return usage_check(shape_result(std::move(result), shaping, tool_name()));
    }
    co_return usage_check(shape_result(std::move(result), options_, tool_name()));
}

Task<Result<void>> StructuredRun::run() {
    // Rewrites "help clip add" as "clip add --help", so both forms take the same path. A lone
    // "help" leaves no command words and gets the general help.
    if (!words_.empty() && words_.front() == "help") {
        words_.erase(words_.begin());
        words_.push_back("--help");
    }
    ParsedWords parsed = CO_TRY(usage_check(parse_cli_options(words_)));
    positional_ = std::move(parsed.positional);
    options_ = std::move(parsed.options);
    std::optional<Result<void>> answered = CO_TRY(run_without_data_directory());
    if (answered) co_return std::move(*answered);

    Result<void> data_directory = co_await run_blocking([] { return store::ensure_data_directory(); });
    CO_TRY(std::move(data_directory));
    // Must come before build_arguments, which reads the properties of the chosen schema.
    CO_TRY(usage_check(choose_command()));
    // Finding the project reads the data directory.
    Result<void> built = co_await run_blocking([&] { return build_arguments(); });
    CO_TRY(std::move(built));
    // Validates the finished arguments, with the project and the absolute output path already in
    // place, so the schema is checked against what the command will receive.
    CO_TRY(usage_check(tools::validate_tool_arguments(arguments_, *schema_, "input")));
    dry_run_ = has_option(options_, "dry-run");
    CO_TRY(usage_check(check_gates()));
    // Left until after validation and project resolution, because it inspects the arguments and
    // applies only when a project was found.
    CO_TRY(check_revision_supplied());
    Result<Json> executed = co_await execute();
    Json result = CO_TRY(std::move(executed));
    Result<Json> finished = co_await finish_result(std::move(result));
    const Json shaped = CO_TRY(std::move(finished));
    co_return print(shaped);
}

}  // namespace

// The error class is empty for failures of the work itself, which tells the caller that no usage
// check set one.
Task<StructuredRunOutcome> run_structured_cli(std::vector<std::string> words) {
    StructuredRun run(std::move(words));
    Result<void> result = co_await run.run();
    co_return StructuredRunOutcome{std::move(result), run.error_class()};
}

}  // namespace vantrel::cli
