/*
 * Checks how a cover group, an active size plus a map of covers keyed by size, is read from JSON,
 * written back and searched. Each case starts from a complete valid cover, overrides the members
 * under test, wraps the result in a group and hands it to deserialize_cover_group. A group that
 * reads well is followed on through serialize_cover_group and find_cover_variant, while a refused
 * one is judged by its message. Where a group breaks two rules at once, the expected message fixes
 * which check comes first.
 */
#include <gtest/gtest.h>

#include "cover/cover_group.h"
#include "cover/cover_record.h"

namespace vantrel::cover {
namespace {

// The overrides are applied last, so they can replace a member or add one that a cover does not
// declare.
Json cover_json(std::uint32_t width, std::uint32_t height, const Json& members = Json::object()) {
    Json cover = {{"width", width},        {"height", height},      {"title", "标题"}, {"subtitle", ""},
                  {"template", "minimal"}, {"position", "bottom"}, {"fontSize", 120u}, {"color", "#ffffff"},
                  {"shade", 0.2},          {"zoom", 1.0},          {"offsetX", 0.0},  {"offsetY", 0.0}};
    for (const auto& [key, value] : members.items()) cover[key] = value;
    return cover;
}

Json group_of(const std::string& active, const Json& variants) {
    return {{"activeSize", active}, {"variants", variants}};
}

// Turns a read into one comparable string, so accepted and refused groups fit in the same table.
std::string failure(const Json& group) {
    const auto read = deserialize_cover_group(group);
    return read ? std::string("(read)") : read.error().message();
}

TEST(CoverGroup, ReadsVariantsInKeyOrderAndDropsThePrimarySize) {
    Json group = group_of("1080:1920", {{"720:1280", cover_json(720, 1280)},
                                        {"1080:1920", cover_json(1080, 1920, {{"shade", 0u}})},
                                        {"1080:1080", cover_json(1080, 1080)}});
    // This extra member is tolerated and then lost, whereas an undeclared name such as "active"
    // makes the whole group fail in the next test.
    group["primarySize"] = "720:1280";
    const CoverGroup read = MUST(deserialize_cover_group(group));
    std::vector<std::string> keys;
    for (const auto& [key, cover] : read.variants) keys.push_back(key);
    // Keys sort as text, not as numbers: "720:1280" comes last because '7' is greater than '1',
    // although 720 is the smallest width.
    EXPECT_EQ(keys, (std::vector<std::string>{"1080:1080", "1080:1920", "720:1280"}));
    EXPECT_EQ(read.active_size, "1080:1920");

    const Json written = serialize_cover_group(read);
    EXPECT_EQ(written.size(), 2u);
    EXPECT_EQ(written.begin().key(), "activeSize");
    EXPECT_EQ(written["variants"].begin().key(), "1080:1080");
    // The variant was given shade as the integer 0. Compact text tells 0 from 0.0, so equality
    // here shows that the number was normalised on its way through.
    EXPECT_EQ(to_compact_json(written["variants"]["1080:1920"]),
              to_compact_json(serialize_cover(MUST(deserialize_cover(cover_json(1080, 1920, {{"shade", 0.0}}))))));
    EXPECT_FALSE(written.contains("primarySize"));

    ASSERT_NE(find_cover_variant(read, "1080:1080"), nullptr);
    EXPECT_EQ(find_cover_variant(read, "1080:1080")->height, 1080u);
    // Lookup goes by the exact key text: "1080:01080" means the same numbers but is not found, and
    // a miss gives a null pointer.
    EXPECT_EQ(find_cover_variant(read, "1080:01080"), nullptr);
    EXPECT_EQ(find_cover_variant(read, ""), nullptr);
    // A null or any other primarySize is accepted too.
    for (const Json& primary : {Json(), Json(3u), Json::object()}) {
        group["primarySize"] = primary;
        EXPECT_TRUE(deserialize_cover_group(group)) << primary;
    }
}

TEST(CoverGroup, RulesInOrder) {
    const Json portrait = cover_json(1080, 1920);
    Json nine = Json::object();
    // Each key matches the size of its cover, so the count is the one rule that nine variants
    // break.
    for (std::uint32_t width = 1000; width < 1009; ++width)
        nine[std::to_string(width) + ":1920"] = cover_json(width, 1920);
    // Leaves 1000 to 1007; the active size 1000:1920 is still among them.
    Json eight = nine;
    eight.erase("1008:1920");
    struct Case {
        const char* name;
        Json group;
        const char* message;
    };
    // The empty map also lacks its active size, yet the count message is expected, so the count is
    // checked before the active size. In the leading zero case the active size and the key agree,
    // so the refusal can come only from comparing the key with the cover's own size.
    const Case cases[] = {
        {"not an object", Json::array(), "封面组参数无效"},
        {"no active size", {{"variants", {{"1080:1920", portrait}}}}, "封面组参数无效"},
        {"no variants", {{"activeSize", "1080:1920"}}, "封面组参数无效"},
        {"null variants", group_of("1080:1920", nullptr), "封面组参数无效"},
        {"variants a list", group_of("1080:1920", Json::array({portrait})), "封面组参数无效"},
        {"undeclared member",
         {{"activeSize", "1080:1920"}, {"variants", {{"1080:1920", portrait}}}, {"active", "x"}},
         "封面组参数无效"},
        {"variant with an undeclared member",
         group_of("1080:1920", {{"1080:1920", cover_json(1080, 1920, {{"fontWeight", 700u}})}}), "封面组参数无效"},
        {"empty variants", group_of("1080:1920", Json::object()), "封面组需包含 1–8 个尺寸版本"},
        {"nine variants", group_of("1000:1920", nine), "封面组需包含 1–8 个尺寸版本"},
        {"eight variants", group_of("1000:1920", eight), "(read)"},
        {"active size missing", group_of("720:1280", {{"1080:1920", portrait}}), "当前封面尺寸不存在"},
        {"key of another size", group_of("1080:1920", {{"1080:1920", cover_json(1920, 1080)}}),
         "封面尺寸与版本标识不一致"},
        {"leading zero", group_of("1080:01920", {{"1080:01920", portrait}}), "封面尺寸与版本标识不一致"},
        {"variant breaks a limit", group_of("1080:1920", {{"1080:1920", cover_json(1080, 1920, {{"fontSize", 400u}})}}),
         "标题字号无效"},
        // Sizes are compared before limits, in key order.
        {"first failure in key order",
         group_of("1080:1920", {{"1080:1920", cover_json(1080, 1920, {{"template", "x"}})},
                                {"1080:1080", cover_json(1080, 1080, {{"color", "red"}})}}),
         "标题颜色无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.group), c.message);
    }
    // The reader's message is kept beneath, naming the variant's member.
    const auto undeclared =
        deserialize_cover_group(group_of("1080:1920", {{"1080:1920", cover_json(1080, 1920, {{"fontWeight", 1u}})}}));
    ASSERT_FALSE(undeclared);
    EXPECT_NE(undeclared.error().full_text().find("fontWeight"), std::string::npos);
    // message() stays general for the user; the path to the failing member appears in full_text()
    // alone.
    EXPECT_NE(undeclared.error().full_text().find("variants.1080:1920"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::cover
