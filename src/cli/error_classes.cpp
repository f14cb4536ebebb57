/*
 * Runs the structured command and turns a failure into one whose message is itself a JSON
 * document. The class comes from the outcome when it names one, otherwise from case-sensitive
 * phrases searched in the whole message chain, so rewording an error elsewhere can change its
 * class.
 */
#include "cli/error_classes.h"


#include "cli/structured_cli.h"

namespace vantrel::cli {
namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words)
        if (text.find(word) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::string_view classify_error_text(std::string_view text) {
    // The order is binding: a text holding both "Timed out" and "Project
    // changed" is a conflict.
    if (contains_any(text, {"Project changed", "其他操作更新", "项目版本已改变"})) return "REVISION_CONFLICT";
    if (contains_any(text, {"Timed out"})) return "JOB_TIMEOUT";
    // Broad words are tried last, so they catch only what the two classes above let through:
    // "Generation job requires --project" ends here through "requires".
    if (contains_any(text, {"Missing required", "Unknown", "requires", "must be", "Input", "parameter"}))
        return "INVALID_ARGUMENT";
    return "OPERATION_FAILED";
}

std::string error_document_text(std::string_view code, std::string_view message) {
    Json document = Json::object();
    document["code"] = code;
    document["message"] = message;
    return to_compact_json(document);
}

Task<Result<void>> classify_cli_error(std::vector<std::string> words) {
    StructuredRunOutcome outcome = co_await run_structured_cli(std::move(words));
    if (outcome.result.ok()) co_return ok();
    const std::string message = outcome.result.error().full_text();
    const std::string_view code = outcome.error_class.empty() ? classify_error_text(message) : outcome.error_class;
    co_return Error(error_document_text(code, message));
}

}  // namespace vantrel::cli
