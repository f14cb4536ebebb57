/*
 * Fixes the exact JSON text that covers and backgrounds have after being read and written again.
 * Shuffled, loosely typed input goes through parse_json, the reader and the writer, and the
 * compact result is compared as a string, so member order and number form count as much as the
 * values. Backgrounds are also tested without a cover around them, including some that must be
 * refused.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "cover/cover_record.h"

namespace vantrel::cover {
namespace {

// Takes text to text in one pass. A failure in parsing or reading ends in MUST, so this helper
// suits valid input alone.
std::string rewritten(std::string_view text) {
    return to_compact_json(serialize_cover(MUST(deserialize_cover(MUST(parse_json(text))))));
}

TEST(CoverRecord, WritesWhatItReadsInTheNormalForm) {
    // Members out of order, whole numbers as integers, a null optional member,
    // no background, frame members shuffled.
    const std::string read = R"({"offsetY":0,"width":1080,"height":1920,"title":"标题\n第二行","subtitle":"",)"
                             R"("template":"bold","position":"top","fontSize":96,"color":"#FFFFFF",)"
                             R"("strokeColor":null,"textFrame":{"align":"left","width":800,"y":-10,"x":40},)"
                             R"("shade":0,"zoom":1,"offsetX":-0.25,"letterSpacing":0.05,"decorations":[],)"
                             R"("rotation":null})";
    // Optional members given as null, here strokeColor and rotation, disappear, but the missing
    // background is written out as null. An empty decorations list stays a list. Sizes remain
    // integers while shade and zoom gain a decimal point, and the colour keeps its upper case.
    EXPECT_EQ(rewritten(read),
              R"({"width":1080,"height":1920,"title":"标题\n第二行","subtitle":"","template":"bold",)"
              R"("position":"top","fontSize":96,"color":"#FFFFFF","letterSpacing":0.05,)"
              R"("textFrame":{"x":40.0,"y":-10.0,"width":800.0,"align":"left"},"decorations":[],"shade":0.0,)"
              R"("zoom":1.0,"offsetX":-0.25,"offsetY":0.0,"background":null})");
}

TEST(CoverRecord, WritesSubRecordsInDeclarationOrderWithTheKindFirst) {
    const std::string read =
        R"({"width":1080,"height":1920,"title":"t","subtitle":"s","template":"neon","position":"center",)"
        R"("fontSize":80,"color":"#000000","shade":0.5,"zoom":2,"offsetX":0,"offsetY":0,)"
        R"("background":{"revision":7,"seconds":3,"id":"frame-1","kind":"frame"},)"
        R"("decorations":[{"visible":false,"rotation":-5,"width":0.2,"y":1,"x":0,"kind":"sun","id":"d"}],)"
        R"("subtitleStyle":{"shadow":{"blur":1,"y":2,"x":3,"opacity":1,"color":"#111111","enabled":true},)"
        R"("y":0,"x":0,"gap":0.2,"paper":true,"rotation":0,"color":"#222222","fontSize":40,"fontFamily":"serif",)"
        R"("frame":null,"strokeWidth":0.1}})";
    // Nested records follow the same rules as the cover: the null frame inside subtitleStyle is
    // dropped, and rotation 0 becomes 0.0 while fontSize 40 and revision 7 stay integers. The
    // background's kind moves from last place to first, whereas a decoration has its id before its
    // kind.
    EXPECT_EQ(rewritten(read),
              R"({"width":1080,"height":1920,"title":"t","subtitle":"s","template":"neon","position":"center",)"
              R"("fontSize":80,"color":"#000000",)"
              R"("subtitleStyle":{"fontFamily":"serif","fontSize":40,"color":"#222222","rotation":0.0,"paper":true,)"
              R"("gap":0.2,"x":0.0,"y":0.0,"strokeWidth":0.1,)"
              R"("shadow":{"enabled":true,"color":"#111111","opacity":1.0,"x":3.0,"y":2.0,"blur":1.0}},)"
              R"("decorations":[{"id":"d","kind":"sun","x":0.0,"y":1.0,"width":0.2,"rotation":-5.0,"visible":false}],)"
              R"("shade":0.5,"zoom":2.0,"offsetX":0.0,"offsetY":0.0,)"
              R"("background":{"kind":"frame","id":"frame-1","seconds":3.0,"revision":7}})");
}

TEST(CoverRecord, ReadsEachBackgroundKindAlone) {
    // The revision in the last case is the largest unsigned 64-bit number. It would lose digits in
    // a double and does not fit a signed integer, so it survives only if it stays unsigned
    // throughout.
    const struct {
        const char* read;
        const char* written;
    } cases[] = {
        {R"({"assetId":"a1","kind":"asset"})", R"({"kind":"asset","assetId":"a1"})"},
        {R"({"kind":"builtin","id":"paper"})", R"({"kind":"builtin","id":"paper"})"},
        {R"({"templateId":"t1","kind":"library"})", R"({"kind":"library","templateId":"t1"})"},
        {R"({"kind":"frame","id":"f","seconds":1.5,"revision":18446744073709551615})",
         R"({"kind":"frame","id":"f","seconds":1.5,"revision":18446744073709551615})"},
    };
    for (const auto& test_case : cases)
        EXPECT_EQ(to_compact_json(serialize_background(MUST(deserialize_background(MUST(parse_json(test_case.read)))))),
                  test_case.written);
    // All four are valid JSON, so the refusal comes from the background reader: a kind that is a
    // number, a null kind despite an id, a bare string instead of an object, and a builtin without
    // its id.
    for (const char* refused : {R"({"kind":3})", R"({"kind":null,"id":"x"})", R"("asset")", R"({"kind":"builtin"})"})
        EXPECT_FALSE(deserialize_background(MUST(parse_json(refused))).ok()) << refused;
}

}  // namespace
}  // namespace vantrel::cover
