/*
 * Turns JSON into checked cover groups and back. deserialize_cover_group reads the members through
 * group_rules into a GroupRecord, moves them into a CoverGroup and then checks what no single
 * member shows: the count, the active size, and each key against its cover. Callers that look up
 * the active variant rely on those checks.
 */
#include "cover/cover_group.h"

#include <vector>

#include "cover/cover_validation.h"
#include "cover/strict_record.h"

namespace vantrel::cover {

namespace {

constexpr std::size_t kMaxVariants = 8;

// Groups written by earlier versions may carry it; never checked, never kept.
Result<bool> accept_anything(const Json&, std::string_view) { return true; }

// What a group reads into before its rules are checked.
struct GroupRecord {
    std::string active_size;
    CoverVariants variants;
    // Gives the old member's rule a place to read into; it is left behind when the record becomes
    // a CoverGroup.
    bool primary_size = false;
};

const std::vector<MemberRule<GroupRecord>>& group_rules() {
    // Built once, on the first call. The writers return an empty Json because the table is used
    // here for reading only; serialize_cover_group does the writing.
    static const std::vector<MemberRule<GroupRecord>> rules{
        member("activeSize", Presence::required, &GroupRecord::active_size, read_text),
        member_with_writer("variants", Presence::required, &GroupRecord::variants, deserialize_cover_variants,
                           [](const CoverVariants&) { return Json(); }),
        member_with_writer("primarySize", Presence::optional, &GroupRecord::primary_size, accept_anything,
                           [](bool) { return Json(); }),
    };
    return rules;
}

}  // namespace

std::string cover_size_key(const Cover& cover) {
    return std::to_string(cover.width) + ":" + std::to_string(cover.height);
}

// Neither the number of variants nor their keys are checked here, so an empty object gives an
// empty map.
Result<CoverVariants> deserialize_cover_variants(const Json& value, std::string_view path) {
    if (!value.is_object()) return wrong_type(value, path, "an object");
    CoverVariants variants;
    for (const auto& [key, cover] : value.items()) variants[key] = TRY(deserialize_cover(cover, member_path(path, key)));
    return variants;
}

Result<CoverGroup> deserialize_cover_group(const Json& value) {
    Result<GroupRecord> read = read_record(value, "", group_rules());
    if (!read) return std::move(read).error().wrap("封面组参数无效");
    CoverGroup group{std::move(read->active_size), std::move(read->variants)};
    if (group.variants.empty() || group.variants.size() > kMaxVariants) return Error("封面组需包含 1–8 个尺寸版本");
    if (!group.variants.contains(group.active_size)) return Error("当前封面尺寸不存在");
    for (const auto& [key, cover] : group.variants) {
        // A cover of 1080 by 1440 must stand under "1080:1440"; exported files take their names
        // from the key, so another key would misstate the picture's size.
        if (key != cover_size_key(cover)) return Error("封面尺寸与版本标识不一致");
        // validate_cover takes the JSON form, hence the way back through serialize_cover.
        TRY(validate_cover(serialize_cover(cover)));
    }
    return group;
}

Json serialize_cover_group(const CoverGroup& group) {
    Json variants = Json::object();
    for (const auto& [key, cover] : group.variants) variants[key] = serialize_cover(cover);
    return Json{{"activeSize", group.active_size}, {"variants", std::move(variants)}};
}

// The pointer leads into `group` and holds only while that entry does. The map's transparent
// comparison finds the key without building a string.
const Cover* find_cover_variant(const CoverGroup& group, std::string_view size_key) noexcept {
    const auto found = group.variants.find(size_key);
    return found == group.variants.end() ? nullptr : &found->second;
}

}  // namespace vantrel::cover
