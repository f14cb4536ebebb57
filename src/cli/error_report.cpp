/*
 * Turns an error into one line of JSON plus an exit status. In structured form the message is
 * parsed back as JSON and the status is read from that same document, so the printed code and the
 * status agree; an interruption then overrides the status alone.
 */
#include "cli/error_report.h"

namespace vantrel::cli {

Json structured_error_json(const Result<Json>& parsed, const Error& error) {
    if (parsed.ok()) return *parsed;
    Json document = Json::object();
    document["code"] = "OPERATION_FAILED";
    document["message"] = error.message();
    return document;
}

int structured_exit_status(const Json& document) {
    const std::string* code = json_string_member(document, "code");
    // A document without a text code, such as {"error":"x"}, is still a failure.
    if (!code) return 1;
    if (*code == "CANCELLED") return kInterruptedStatus;
    if (*code == "JOB_TIMEOUT") return 4;
    if (*code == "INVALID_ARGUMENT") return 2;
    if (*code == "REVISION_CONFLICT") return 3;
    return 1;
}

FailureReport report_failure(const Error& error, bool structured) {
    if (structured) {
        Json document = structured_error_json(parse_json(error.message()), error);
        return {to_compact_json(document) + "\n", structured_exit_status(document)};
    }
    Json document = Json::object();
    document["error"] = error.message();
    return {to_compact_json(document) + "\n", 1};
}

FailureReport report_interruption(const Error& error, bool structured) {
    FailureReport report = report_failure(error, structured);
    report.status = kInterruptedStatus;
    return report;
}

}  // namespace vantrel::cli
