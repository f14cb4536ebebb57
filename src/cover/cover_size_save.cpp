/*
 * Merges one validated cover into the project's stored sizes and hands the whole group to
 * save_cover_group, along with the caller's expected revision. Validation comes before the
 * document is read.
 */
#include "cover/cover_size_save.h"

#include <optional>
#include <string>

#include "cover/cover_group.h"
#include "cover/cover_group_save.h"
#include "cover/cover_validation.h"
#include "store/project_document.h"

namespace vantrel::cover {

namespace {

bool is_non_negative_integer(const Json* value) {
    // Accepts both the unsigned and the signed form of an integer, and answers false for a missing
    // member.
    return value && (value->is_number_unsigned() || (value->is_number_integer() && value->get<std::int64_t>() >= 0));
}

// The size key of a stored cover whose width and height are JSON integers; a
// size written as 1080.0 has none.
std::optional<std::string> stored_size_key(const Json& cover) {
    if (!cover.is_object()) return std::nullopt;
    const Json* width = json_member(cover, "width");
    const Json* height = json_member(cover, "height");
    if (!is_non_negative_integer(width) || !is_non_negative_integer(height)) return std::nullopt;
    return to_compact_json(*width) + ":" + to_compact_json(*height);
}

// A missing or malformed group counts as an empty one. The result is a copy, so the document stays
// unchanged while variants are added.
Json stored_variants(const Json& document) {
    const Json* group = json_member(document, "coverGroup");
    const Json* variants = group && group->is_object() ? json_member(*group, "variants") : nullptr;
    return variants && variants->is_object() ? *variants : Json::object();
}

}  // namespace

Result<Json> set_cover(std::string_view project_id, std::uint64_t expected_revision, const Json& value) {
    const Cover cover = TRY(validate_cover(value));
    const Json document = TRY(store::read_project_document(project_id));
    Json variants = stored_variants(document);
    const Json* legacy = json_member(document, "cover");
    // The older cover goes in before the new one, and only under a free key. With an old cover of
    // 1080 by 1440, saving another size keeps it under "1080:1440"; saving that same size replaces
    // it below.
    if (const std::optional<std::string> key = legacy ? stored_size_key(*legacy) : std::nullopt;
        key && !variants.contains(*key))
        variants[*key] = *legacy;
    const std::string key = cover_size_key(cover);
    variants[key] = serialize_cover(cover);
    return save_cover_group(project_id, expected_revision, Json{{"activeSize", key}, {"variants", std::move(variants)}});
}

}  // namespace vantrel::cover
