/*
 * Reads the settings file afresh at each call, so a saved change shows at the next read, and takes
 * a failed read as no settings.
 */
#include "store/settings.h"

#include "base/files.h"
#include "store/data_directory.h"

namespace vantrel::store {

Json read_settings() {
    auto document = read_json_file(resolve_data_directory() / "settings.json");
    if (!document.ok()) return Json::object();
    return std::move(document).value();
}

std::optional<std::string> settings_text(std::string_view key) {
    const Json settings = read_settings();
    if (const std::string* text = json_string_member(settings, key)) return *text;
    return std::nullopt;
}

}  // namespace vantrel::store
