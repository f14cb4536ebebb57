/*
 * Implements the self-updater over HTTP: it asks the configured endpoints in turn, turns the first
 * usable answer into an update record, downloads and verifies the archive that the record names,
 * and installs it. Handlers passed to the HTTP helper collect the response into locals of the
 * waiting coroutine. The caller carries the record and then the archive from one step to the next.
 */
#include "desktop/release_updater.h"

#include "app_config/semantic_version.h"
#include "desktop/update_http.h"
#include "desktop/update_install.h"
#include "desktop/update_signature.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "linux";
constexpr std::string_view kArch = "x86_64";
// An endpoint's answer is a small JSON object.
constexpr std::size_t kAnswerLimit = 1024 * 1024;

// The search resumes behind the inserted text, so a replacement is never expanded again and the
// loop ends. In "a{{arch}}b" the match at 1 becomes the six characters of "x86_64" and the search
// goes on at 7.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool is_success(long status) { return status >= 200 && status <= 299; }

// An absent member, a value of another type and an empty text all give the same error.
Result<std::string> text_member(const Json& answer, const char* key) {
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
        return Error("The update endpoint's answer has no " + std::string(key));
    return found->get<std::string>();
}

// Unlike text_member, this treats a wrong type as absence and lets an empty text through.
std::optional<std::string> optional_text_member(const Json& answer, const char* key) {
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Holds nothing but its options, so no step remembers an earlier one.
class ReleaseUpdater final : public SelfUpdater {
public:
    ReleaseUpdater(ReleaseUpdaterOptions options) : options_(std::move(options)) {}

    // The first endpoint that answers properly decides, even when it says there is no update;
    // later ones are asked only after a failure. If all fail, the last error is reported.
    Task<Result<std::optional<UpdateRecord>>> check() override {
        std::optional<Error> failure;
        for (const std::string& endpoint : options_.settings.endpoints) {
            auto found = co_await check_endpoint(update_endpoint_url(endpoint, options_.current_version));
            if (found.ok()) co_return found;
            failure = std::move(found).error();
        }
        co_return failure ? std::move(*failure) : Error("No update endpoint is configured");
    }

    // Keeps the whole archive in memory and returns it only after verification. The chunk handler
    // runs earlier, so its progress covers bytes not yet verified.
    Task<Result<std::string>> download(const UpdateRecord& update, UpdateChunkHandler on_chunk) override {
        std::string archive;
        std::optional<std::uint64_t> content_length;
        UpdateHttpHandlers handlers;
        // Refusing a status outside 200 to 299 here keeps an error page from being collected as
        // the archive.
        handlers.response = [&](long status, std::optional<std::uint64_t> length) -> Result<void> {
            if (!is_success(status))
                return Error("`Download request failed with status: " + http_status_text(status) + "`");
            content_length = length;
            return ok();
        };
        handlers.piece = [&](std::string_view piece) -> Result<void> {
            archive.append(piece);
            on_chunk(piece.size(), content_length);
            return ok();
        };
        // A record's timeout of 0 selects the updater's own, 20 seconds unless the options say
        // otherwise; 300 in the record would be used as it stands.
        const auto timeout =
            update.download_timeout.count() > 0 ? update.download_timeout : options_.request_timeout;
        auto received = co_await get_update_resource(update.url, timeout, handlers);
        CO_TRY(std::move(received));
        // The announced version goes into the check along with the signature, under the setting on
        // whether a signed version is required.
        CO_TRY(verify_update_archive(options_.settings.pubkey, update.signature, archive, update.version,
                                     options_.settings.require_signed_version));
        co_return archive;
    }

    Task<Result<fs::path>> install(const UpdateRecord&, const std::string& archive) override {
        // This class checks the signature in download, so the archive passed here must be the one
        // download returned.
        auto installed = co_await install_update_archive(options_.install_folder, archive, options_.program_name);
        co_return installed;
    }

private:
    Task<Result<std::optional<UpdateRecord>>> check_endpoint(std::string url) {
        long answered = 0;
        std::string body;
        UpdateHttpHandlers handlers;
        handlers.response = [&](long status, std::optional<std::uint64_t>) -> Result<void> {
            answered = status;
            if (status == 204 || is_success(status)) return ok();
            return Error("Update endpoint request failed with status: " + http_status_text(status));
        };
        handlers.piece = [&](std::string_view piece) -> Result<void> {
            // Tested before appending, so the body never grows past 1048576 bytes: with 1048000
            // held, a piece of 1000 is refused.
            if (body.size() + piece.size() > kAnswerLimit) return Error("The update endpoint's answer is too large");
            body.append(piece);
            return ok();
        };
        auto received = co_await get_update_resource(std::move(url), options_.request_timeout, handlers);
        CO_TRY(std::move(received));
        // Status 204 means no update. It must be handled before parsing, since its empty body is
        // not JSON.
        if (answered == 204) co_return std::optional<UpdateRecord>();
        auto answer = parse_json(body);
        if (!answer.ok()) co_return Error("The update endpoint's answer is not JSON");
        co_return read_update_answer(*answer, options_.current_version);
    }

    ReleaseUpdaterOptions options_;
};

}  // namespace

std::string update_endpoint_url(std::string_view endpoint_template, std::string_view current_version) {
    std::string url(endpoint_template);
    replace_all(url, "{{target}}", kTarget);
    replace_all(url, "{{arch}}", kArch);
    replace_all(url, "{{current_version}}", current_version);
    return url;
}

// Separates three outcomes: an error for a malformed answer, no record when there is nothing
// newer, and a record otherwise.
Result<std::optional<UpdateRecord>> read_update_answer(const Json& answer, std::string_view current_version) {
    if (!answer.is_object()) return Error("The update endpoint's answer is not an object");
    std::string version = TRY(text_member(answer, "version"));
    // One leading v is dropped, so "v1.5.0" is parsed and recorded as "1.5.0".
    if (version.starts_with('v')) version.erase(0, 1);
    auto offered = app_config::parse_semantic_version(version);
    if (!offered.ok()) return Error("The update endpoint announced an invalid version: " + version);
    const app_config::SemanticVersion running = TRY(app_config::parse_semantic_version(current_version));
    // Only a strictly greater version counts: with 1.4.0 running, 1.4.0 and 1.3.9 give no update
    // and 1.5.0 does.
    if (app_config::compare_semantic_versions(*offered, running) != std::strong_ordering::greater)
        return std::optional<UpdateRecord>();
    // The address and signature are demanded only from here on, so an answer without them is still
    // valid when it offers nothing newer.
    UpdateRecord record{.version = std::move(version),
                        .notes = optional_text_member(answer, "notes"),
                        .pub_date = optional_text_member(answer, "pub_date"),
                        .url = TRY(text_member(answer, "url")),
                        .signature = TRY(text_member(answer, "signature"))};
    return std::optional<UpdateRecord>(std::move(record));
}

// Checks the running version up front, so that a bad one fails here and not at each later check.
Result<std::shared_ptr<SelfUpdater>> make_release_updater(ReleaseUpdaterOptions options) {
    auto running = app_config::parse_semantic_version(options.current_version);
    if (!running.ok()) return Error("The running version is not a semantic version: " + options.current_version);
    if (options.settings.endpoints.empty()) return Error("No update endpoint is configured");
    return std::shared_ptr<SelfUpdater>(std::make_shared<ReleaseUpdater>(std::move(options)));
}

}  // namespace vantrel::desktop
