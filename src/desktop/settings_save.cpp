/*
 * Reads, merges and writes the settings document, and builds the reduced view the window gets.
 * Saving always starts from the stored document, so members this code does not know survive. A
 * changed analytics preference is applied only after the write has succeeded.
 */
#include "desktop/settings_save.h"

#include <array>
#include <string_view>

#include "base/files.h"
#include "desktop/analytics_switch.h"
#include "store/data_directory.h"
#include "store/settings.h"

namespace vantrel::desktop {
namespace {

constexpr std::array<std::string_view, 7> kPathKeys = {"ffmpegPath",  "ffprobePath",         "codexAcpPath",
                                                        "claudeAcpPath", "kimiPath", "senseVoiceModelPath",
                                                        "agentNodePath"};
// Hosted-model settings are the account's now; a client must not set them.
constexpr std::array<std::string_view, 4> kLegacyKeys = {"key", "endpoint", "model", "reasoningEffort"};
// Counted in bytes, not characters: 1365 Chinese characters of three UTF-8 bytes each just fit.
constexpr std::size_t kMaxPathBytes = 4095;

// Stored content that is not an object is treated as empty, so callers can add members without
// checking.
Json stored_settings() {
    Json settings = store::read_settings();
    return settings.is_object() ? settings : Json::object();
}

Result<void> write_settings(const Json& settings) {
    return write_json_atomically(store::resolve_data_directory() / "settings.json", settings);
}

// Changes only the caller's copy, so a bad field halfway through leaves the file untouched. An
// absent key keeps its stored value, while an empty text replaces it.
Result<void> merge_requested(Json& stored, const Json& requested) {
    for (const std::string_view key : kPathKeys) {
        const Json* value = json_member(requested, key);
        if (!value) continue;
        if (!value->is_string() || value->get_ref<const std::string&>().size() > kMaxPathBytes)
            return Error("设置字段无效");
        stored[std::string(key)] = *value;
    }
    if (const Json* analytics = json_member(requested, "analyticsEnabled")) {
        if (!analytics->is_boolean()) return Error("统计设置无效");
        stored["analyticsEnabled"] = *analytics;
    }
    return ok();
}

}  // namespace

// Every path key is present in the view, as "" when it is unset or not a text; other stored
// members are left out.
Json settings_view() {
    const Json stored = stored_settings();
    Json view = Json::object();
    for (const std::string_view key : kPathKeys) {
        const std::string* text = json_string_member(stored, key);
        view[std::string(key)] = text ? *text : std::string();
    }
    view["analyticsEnabled"] = read_analytics_preference();
    return view;
}

Result<Json> save_settings(const Json* settings) {
    const bool is_object = settings && settings->is_object();
    // Refuses the whole request before reading or writing anything, even if its other fields are
    // valid.
    if (is_object)
        for (const std::string_view key : kLegacyKeys)
            if (json_member(*settings, key)) return Error("模型配置由 Vantrel 后台管理，请登录 Vantrel 账户");
    Json stored = stored_settings();
    // Old copies of these keys are also dropped from the file, on any save that gets this far,
    // including one without settings.
    for (const std::string_view key : kLegacyKeys) json_remove_member(stored, key);
    if (is_object) TRY(merge_requested(stored, *settings));
    TRY(store::ensure_data_directory());
    TRY(write_settings(stored));
    // Applied only when the request named the preference, using the value read back after the
    // write.
    if (is_object && json_member(*settings, "analyticsEnabled")) apply_analytics_preference(read_analytics_preference());
    return settings_view();
}

Result<void> store_analytics_preference(bool enabled) {
    Json stored = stored_settings();
    stored["analyticsEnabled"] = enabled;
    TRY(write_settings(stored));
    apply_analytics_preference(enabled);
    return ok();
}

}  // namespace vantrel::desktop
