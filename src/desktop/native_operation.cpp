/*
 * Reads operation arguments from JSON with two degrees of strictness. The common fields are filled
 * with defaults when absent or mistyped, so bad arguments surface only when a body asks for them
 * through required_text or validated_revision.
 */
#include "desktop/native_operation.h"

#include "base/json_fields.h"

namespace vantrel::desktop {
namespace {

std::string text_member_or(const Json& args, std::string_view key, std::string fallback) {
    const std::string* text = json_string_member(args, key);
    return text ? *text : std::move(fallback);
}

}  // namespace

NativeCall read_common_arguments(std::string operation, Json args) {
    // Arguments that are not an object become an empty one, so later lookups yield their defaults.
    NativeCall call{.operation = std::move(operation), .args = args.is_object() ? std::move(args) : Json::object()};
    call.id = text_member_or(call.args, "id", "");
    call.revision = member_or_null(call.args, "revision");
    call.asset_id = text_member_or(call.args, "assetId", "");
    call.ui_locale = text_member_or(call.args, "uiLocale", "en");
    return call;
}

std::string text_or(const NativeCall& call, std::string_view key, std::string fallback) {
    return text_member_or(call.args, key, std::move(fallback));
}

Json member_as_received(const NativeCall& call, std::string_view key) { return member_or_null(call.args, key); }

bool interface_is_chinese(const NativeCall& call) { return call.ui_locale == "zh"; }

Result<std::string> required_text(const NativeCall& call, std::string_view key) {
    return std::string(TRY(require_string_field(call.args, key)));
}

// Accepts both ways the JSON library stores integers: 7 passes whether held as signed or unsigned,
// while -1, 7.0, "7" and null are refused.
Result<std::uint64_t> validated_revision(const NativeCall& call) {
    const Json& revision = call.revision;
    if (revision.is_number_unsigned()) return revision.get<std::uint64_t>();
    if (revision.is_number_integer() && revision.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(revision.get<std::int64_t>());
    return Error("版本无效");
}

// Returns the value unchecked and by reference, so it must not outlive `call`.
const Json& forwarded_revision(const NativeCall& call) { return call.revision; }

}  // namespace vantrel::desktop
