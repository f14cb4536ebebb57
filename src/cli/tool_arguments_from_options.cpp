/*
 * Builds the JSON arguments of a command in three layers: the object read from --input, or an
 * empty one, then one member per schema flag, then the expected revision. A later layer does not
 * override an earlier one: a flag whose key is already present is an error, and a revision must
 * equal the one already given. Input text is bounded in size and checked as UTF-8 before it is
 * parsed, and flag text is converted by the type its schema property names.
 */
#include "cli/tool_arguments_from_options.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/number_parse.h"
#include "base/unicode.h"

namespace vantrel::cli {

namespace {

constexpr std::array<std::string_view, 17> kReservedOptions = {
    "project", "expect-revision", "input", "json", "full",    "pretty", "fields", "limit",   "offset",
    "from",    "to",              "dry-run", "wait", "timeout", "output", "help",  "version",
};

constexpr std::size_t kMaxInputBytes = 8'388'608;

// Reads until end of file or until one byte more than `limit` is in hand, so
// that neither a growing file nor an endless stream can exhaust memory.
Result<std::string> read_at_most(int fd, std::size_t limit) {
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= limit) {
        // The loop condition keeps this at 1 or more, so a read of 0 bytes can only mean end of
        // file. With 8,388,600 bytes in hand and the 8 MiB limit it asks for 9, the last of which
        // shows that the input is too long.
        const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            // A signal interrupted the read before any byte arrived; the bytes already gathered
            // stay valid.
            if (errno == EINTR) continue;
            return Error::from_errno(errno);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

Result<std::string> as_input_text(std::string bytes) {
    // Exactly 8,388,608 bytes still pass; the one extra byte that read_at_most allows is what
    // trips this test.
    if (bytes.size() > kMaxInputBytes) return Error("Input exceeds 8 MiB");
    if (!is_valid_utf8(bytes)) return Error("stream did not contain valid UTF-8");
    return bytes;
}

Result<std::string> read_input_file(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Error::from_errno(errno).wrap("Cannot read input: " + path);
    // Refuses a large file before reading any of it. The size is only a first filter, since a pipe
    // or device may report 0, so the read below is bounded as well.
    if (info.st_size > static_cast<off_t>(kMaxInputBytes)) return Error("Input exceeds 8 MiB");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error::from_errno(errno).wrap("Cannot read input: " + path);
    auto bytes = read_at_most(fd, kMaxInputBytes);
    ::close(fd);
    // Tested only after the descriptor is closed; returning straight from the read with TRY would
    // leak it on failure.
    if (!bytes) return std::move(bytes).error().wrap("Cannot read input: " + path);
    // Too long only when the file grew after its size was read.
    if (bytes->size() > kMaxInputBytes) return Error("Input exceeds 8 MiB");
    if (!is_valid_utf8(*bytes)) return Error("stream did not contain valid UTF-8").wrap("Cannot read input: " + path);
    return std::move(bytes).value();
}

// The starting object for the flags. Valid JSON of another kind, such as an array, is refused
// because flags are added as named members.
Result<Json> start_object(const OptionTable& options) {
    const auto source = TRY(get_option_value(options, "input"));
    if (!source) return Json::object();
    const std::string text = TRY(read_cli_input(*source));
    auto document = parse_json(text);
    if (!document) return std::move(document).error().wrap("Input must be a JSON object");
    if (!document->is_object()) return Error("Input must be a JSON object");
    return std::move(document).value();
}

// Converts one flag by its property's type. A flag without a value is accepted for booleans alone,
// where it means true; the other types report the missing value.
Result<Json> flag_value(const std::string& name, const std::optional<std::string>& value, const Json& property) {
    const auto required_value = [&]() -> Result<std::string> {
        if (!value) return Error("--" + name + " requires a value");
        return *value;
    };
    const std::string* type = json_string_member(property, "type");
    if (type && (*type == "array" || *type == "object" || *type == "number" || *type == "integer")) {
        // Only JSON here; the schema validator checks the type afterwards.
        auto parsed = parse_json(TRY(required_value()));
        if (!parsed) return std::move(parsed).error().wrap("--" + name + " requires JSON matching its schema");
        return std::move(parsed).value();
    }
    if (type && *type == "boolean") {
        if (!value || *value == "true") return Json(true);
        if (*value == "false") return Json(false);
        return Error("--" + name + " must be true or false");
    }
    // Strings, and types not handled above, keep the text as written: --label 12 gives the string
    // "12", not the number.
    return Json(TRY(required_value()));
}

// The same non-negative JSON integer as `revision`; 3.0 is not 3.
bool holds_revision(const Json& value, std::uint64_t revision) {
    return value.is_number_unsigned() && value.get<std::uint64_t>() == revision;
}

// Puts --expect-revision where the tool looks for it, at the top level or inside the plan. A
// revision already present there is accepted if equal, so repeating it is harmless, while a
// different one is a conflict.
Result<void> apply_expected_revision(const OptionTable& options, const Json& properties, Json& arguments) {
    const auto text = TRY(get_option_value(options, "expect-revision"));
    if (!text) return ok();
    auto parsed = parse_u64(*text);
    if (!parsed) return std::move(parsed).error().wrap("--expect-revision must be a positive integer");
    const std::uint64_t revision = *parsed;
    if (revision == 0) return Error("Revision must be positive");
    if (const Json* given = json_member(arguments, "expectedRevision"); given && !holds_revision(*given, revision))
        return Error("Conflicting expectedRevision");
    // Plan tools carry the revision inside the plan.
    if (json_member(properties, "plan") && !json_member(properties, "expectedRevision")) {
        // The plan must already be in the arguments; it is not created here. With
        // --expect-revision 7, {"plan":{}} becomes {"plan":{"expectedRevision":7}}.
        Json* plan = json_member(arguments, "plan");
        if (!plan || !plan->is_object()) return Error("--expect-revision requires a plan object in input");
        if (const Json* given = json_member(*plan, "expectedRevision"); given && !holds_revision(*given, revision))
            return Error("Conflicting plan expectedRevision");
        (*plan)["expectedRevision"] = revision;
        return ok();
    }
    arguments["expectedRevision"] = revision;
    return ok();
}

}  // namespace

bool is_reserved_option(std::string_view name) {
    for (std::string_view reserved : kReservedOptions)
        if (reserved == name) return true;
    return false;
}

// The first piece keeps its case and each later one gets a capital: fade-in splits into fade and
// in and gives fadeIn. Empty pieces add nothing, so a--b gives aB and a trailing hyphen vanishes.
std::string flag_argument_key(std::string_view name) {
    if (name == "job") return "jobId";
    if (name == "clip") return "clipId";
    if (name == "asset") return "assetId";
    const std::size_t first_end = name.find('-');
    std::string key(name.substr(0, first_end));
    if (first_end == std::string_view::npos) return key;
    std::string_view rest = name.substr(first_end + 1);
    while (true) {
        const std::size_t end = rest.find('-');
        const std::string_view piece = rest.substr(0, end);
        if (!piece.empty()) {
            std::size_t first_char_end = 0;
            // Moves first_char_end past one whole character, so a multi-byte letter is capitalised
            // as a unit and not cut in the middle.
            next_scalar(piece, first_char_end);
            key += to_upper_unicode(piece.substr(0, first_char_end));
            key += piece.substr(first_char_end);
        }
        if (end == std::string_view::npos) return key;
        rest.remove_prefix(end + 1);
    }
}

Result<std::string> read_cli_input(std::string_view source) {
    // A file that is really named "-" has to be given as "./-".
    if (source == "-") return as_input_text(TRY(read_at_most(STDIN_FILENO, kMaxInputBytes)));
    return read_input_file(std::string(source));
}

Result<Json> build_tool_arguments(const OptionTable& options, const Json& properties) {
    Json arguments = TRY(start_object(options));
    for (const auto& [name, value] : options) {
        // Skipped even when the schema has a property of that name, such as limit; its value then
        // comes through --input.
        if (is_reserved_option(name)) continue;
        const std::string key = flag_argument_key(name);
        const Json* property = json_member(properties, key);
        if (!property) return Error("Unknown option --" + name + "; read this command's --help");
        Json converted = TRY(flag_value(name, value, *property));
        // Flags count too: --asset and --asset-id both give assetId.
        if (arguments.contains(key)) return Error("Parameter " + key + " is supplied in both input and flags");
        arguments[key] = std::move(converted);
    }
    // Has to follow the flags, because the plan that receives the revision may itself have come
    // from --plan.
    TRY(apply_expected_revision(options, properties, arguments));
    return arguments;
}

}  // namespace vantrel::cli
