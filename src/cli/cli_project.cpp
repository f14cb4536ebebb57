/*
 * Finds the project a command is meant for and guards edits by revision.
 * replace_project_folder_option runs before resolve_cli_project, which takes the --project value
 * as an id without looking for a folder. The resolver then tries its sources in a fixed order, has
 * the choice checked and compares it with the project named in the arguments. place_cli_project
 * writes the result back into the arguments, and the revision functions compare what the caller
 * read with what the document holds now.
 */
#include "cli/cli_project.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

#include "base/env.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::cli {

namespace fs = std::filesystem;

namespace {

// The id of the project document found in `folder`, when the store registers
// that very folder for it: a copied folder must not edit the original.
Result<std::string> registered_project_id(const fs::path& folder, const Json& document,
                                          std::string_view mismatch_message) {
    // Both sides are made canonical, so a relative path or a symbolic link to the registered
    // folder still matches. A copy in /tmp/b of a project registered at /work/a carries the same
    // id but fails the comparison.
    const fs::path canonical_folder = TRY(canonical_path(folder));
    const std::string id(TRY(require_string_field(document, "id")));
    const fs::path registered_folder = TRY(store::find_project_directory(id));
    const fs::path registered = TRY(canonical_path(registered_folder));
    if (canonical_folder != registered) return Error(std::string(mismatch_message));
    return id;
}

// The project folder around the working directory: the nearest directory,
// the working directory included, that holds a project.json.
Result<std::optional<std::string>> working_directory_project() {
    // From /a/b the walk looks in /a/b, /a and /, then gives an empty optional.
    std::error_code ec;
    fs::path directory = fs::current_path(ec);
    if (ec) return Error::from_errno(ec.value());
    for (;;) {
        const fs::path document_path = store::project_document_path(directory);
        struct stat info {};
        if (::stat(document_path.c_str(), &info) == 0) {
            // The first document found ends the walk: if it cannot be read or is not registered
            // here, that is an error, and no parent folder is tried in its place.
            const Json document = TRY(read_json_file(document_path));
            return std::optional<std::string>(TRY(registered_project_id(
                directory, document,
                "Project directory does not match the registered project; select --project UUID explicitly")));
        }
        const fs::path parent = directory.parent_path();
        // The root is its own parent, which ends the loop.
        if (parent == directory) return std::optional<std::string>();
        directory = parent;
    }
}

// The project the arguments name: their projectId, else the plan's.
const std::string* project_named_by(const Json& arguments) {
    // The pointer leads into `arguments` and holds only while they are unchanged.
    if (const std::string* id = json_string_member(arguments, "projectId")) return id;
    if (const Json* plan = json_member(arguments, "plan")) return json_string_member(*plan, "projectId");
    return nullptr;
}

}  // namespace

Result<void> replace_project_folder_option(OptionTable& options) {
    const auto value = TRY(get_option_value(options, "project"));
    // Every text the store takes as an id stays an id.
    if (!value || store::parse_project_id(*value).ok()) return ok();
    const fs::path folder(*value);
    auto document = read_json_file(store::project_document_path(folder));
    if (!document) return std::move(document).error().wrap("--project must be a UUID or project directory");
    // The id replaces the folder in the table, so later readers of "project" see only an id.
    options["project"] =
        TRY(registered_project_id(folder, *document, "Project directory does not match the registered project"));
    return ok();
}

Result<std::optional<std::string>> resolve_cli_project(const OptionTable& options, const Json& arguments) {
    // Here the check reads the document and drops it; a caller that wants to keep it passes its
    // own check.
    return resolve_cli_project(options, arguments, [](const std::string& project_id) -> Result<void> {
        TRY(store::read_project_document(project_id));
        return {};
    });
}

// The order is --project, VANTREL_PROJECT, the arguments, then the working directory; a later
// source is asked only when the earlier ones gave nothing.
Result<std::optional<std::string>> resolve_cli_project(const OptionTable& options, const Json& arguments,
                                                       const CliProjectCheck& check) {
    std::optional<std::string> candidate = TRY(get_option_value(options, "project"));
    if (!candidate) {
        auto from_environment = env_var("VANTREL_PROJECT");
        // A value that is not valid UTF-8 is passed over as if the variable were unset.
        if (from_environment && is_valid_utf8(*from_environment)) candidate = std::move(from_environment);
    }
    // Looked up even when a candidate exists, for the comparison at the end.
    const std::string* named = project_named_by(arguments);
    if (!candidate && named) candidate = *named;
    if (!candidate) candidate = TRY(working_directory_project());
    if (!candidate) return candidate;
    // The check precedes the comparison, so an unknown project is reported as such even when the
    // input names another. With --project A and a projectId of B, A is checked first and then the
    // mismatch is returned.
    TRY(check(*candidate));
    if (named && *named != *candidate) return Error("Input belongs to a different project");
    return candidate;
}

void place_cli_project(Json& arguments, const Json& properties, const std::string& project_id) {
    if (!arguments.is_object()) return;
    // A projectId already present is overwritten, whereas a plan keeps its own and is filled in
    // only when it has none.
    if (json_member(properties, "projectId")) arguments["projectId"] = project_id;
    if (!json_member(properties, "plan")) return;
    Json* plan = json_member(arguments, "plan");
    if (plan && plan->is_object() && !plan->contains("projectId")) (*plan)["projectId"] = project_id;
}

Result<std::uint64_t> require_supplied_revision(const Json& arguments) {
    const Json* expected = json_member(arguments, "expectedRevision");
    // Only an unsigned JSON integer passes: -1, 3.0 and "3" are refused like a missing value.
    if (!expected || !expected->is_number_unsigned())
        return Error("Read project show, then supply --expect-revision or expectedRevision");
    return expected->get<std::uint64_t>();
}

// With 4 supplied and 5 in the document the edit is refused; a document without an unsigned
// revision gives the same error.
Result<std::uint64_t> require_expected_revision(const Json& arguments, const Json& project) {
    const std::uint64_t revision = TRY(require_supplied_revision(arguments));
    const Json* current = json_member(project, "revision");
    if (!current || !current->is_number_unsigned() || current->get<std::uint64_t>() != revision)
        return Error("Project changed; read project show again before editing");
    return revision;
}

}  // namespace vantrel::cli
