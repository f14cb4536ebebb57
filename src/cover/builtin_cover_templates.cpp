/*
 * Builds the list of built-in templates from JSON bytes linked into the program. The bytes are
 * parsed on the first call and kept; each call then makes new entries, joining a catalogue row
 * with the preset that its "template" member names. Rows and presets have to hold the members read
 * here, since operator[] on a const value adds none.
 */
#include "cover/builtin_cover_templates.h"

#include <cstdint>
#include <span>

#include "base/result.h"

namespace vantrel::cover {

// Defined by the build's generated source.
std::span<const std::uint8_t> builtin_cover_templates_json();

namespace {

const Json& carried_templates() {
    // A static local is initialised once even when several threads arrive together; callers share
    // the result as read-only data.
    static const Json templates = [] {
        const std::span<const std::uint8_t> bytes = builtin_cover_templates_json();
        return MUST(parse_json({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    }();
    return templates;
}

// The row's members in their fixed order, then the preset's: a member the
// cover already has keeps its place and takes the preset's value.
Json template_cover(const Json& row, const Json& preset) {
    const std::string& style = row["template"].get_ref<const std::string&>();
    // Starting shade by style: "bold" 0.4, "editorial" 0.22, others 0.08. A preset with its own
    // "shade" replaces it below.
    const double shade = style == "bold" ? 0.4 : style == "editorial" ? 0.22 : 0.08;
    Json cover = {{"width", 1080u},
                  {"height", 1440u},
                  {"title", row["title"]},
                  {"subtitle", row["subtitle"]},
                  {"template", row["template"]},
                  {"position", row["position"]},
                  {"fontSize", 128u},
                  {"color", row["color"]},
                  {"strokeColor", "#352414"},
                  {"shade", shade},
                  {"zoom", 1u},
                  {"offsetX", 0u},
                  {"offsetY", 0u},
                  {"textX", 0u},
                  {"textY", 0u},
                  {"background", {{"kind", "builtin"}, {"id", row["background"]}}}};
    // Runs last so that the preset wins: a "fontSize" of 96 would replace the 128 above.
    for (const auto& [key, value] : preset.items()) cover[key] = value;
    return cover;
}

}  // namespace

Json builtin_cover_templates() {
    const Json& carried = carried_templates();
    Json entries = Json::array();
    for (const Json& row : carried["catalogue"]) {
        entries.push_back({{"id", row["id"]},
                           {"name", row["name"]},
                           {"kind", "builtin"},
                           {"category", row["category"]},
                           {"cover", template_cover(row, carried["presets"][row["template"].get<std::string>()])}});
    }
    return entries;
}

}  // namespace vantrel::cover
