/*
 * Runs covers written as JSON through validate_cover and compares each outcome with a table of
 * expected messages. The cases derive from one valid cover: small builders write a JSON fragment,
 * cover_with lays it over that cover, and cases() pairs the result with the message it should
 * bring. A refusal takes one of two shapes, which the table loop tells apart: JSON that can't be
 * read as a cover gives a general message wrapping a cause that names the member, while a value
 * that reads well but breaks a limit gives a specific message with no cause.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/json.h"
#include "cover/cover_validation.h"

namespace vantrel::cover {
namespace {

// Has to pass as it stands, so that a case which changes one member is judged by that change
// alone. Optional members such as `strokeColor`, `textFrame`, `background` and `decorations` are
// left out, so the base also shows that a cover may lack them. `zoom` and the offsets are written
// as integers although they take fractions elsewhere in the table.
constexpr std::string_view kValidCover = R"({"width":1080,"height":1920,"title":"标题","subtitle":"副标题",
    "template":"bold","position":"center","fontSize":96,"color":"#ffffff","shade":0.2,"zoom":1,"offsetX":0,
    "offsetY":0})";

// The valid cover with the members of `fragment` set (in place where they
// exist, appended otherwise) and the `removed` members taken out.
Json cover_with(std::string_view fragment, const std::vector<std::string>& removed = {}) {
    // The base is parsed again on each call, so no case sees the changes of another. A fragment of
    // `{}` sets nothing and serves the case that only removes members.
    Json cover = MUST(parse_json(kValidCover));
    const Json members = MUST(parse_json(fragment));
    // Each member is assigned whole: a fragment's `background` or `shadow` is not merged into
    // anything, so it has to bring the nested members its case needs. Removal comes second, so a
    // name that is both set and removed ends up missing.
    for (const auto& [name, value] : members.items()) cover[name] = value;
    for (const std::string& name : removed) json_remove_member(cover, name);
    return cover;
}

// Builds texts at the edge of a length limit. Titles are counted in characters: 120 times "字"
// passes although it is 360 bytes in UTF-8. Decoration ids are counted in bytes: 26 times "装" is
// 78 bytes and passes, 27 times is 81 and fails. Zero or fewer `times` gives an empty text.
std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The id and kind go between the quotes unescaped, so they must not hold a quote, a backslash or a
// control character. std::to_string writes six decimals, so 0.03 becomes 0.030000: still a JSON
// number, but a width finer than a millionth would be rounded.
std::string decoration(std::string_view id, std::string_view kind = "sun", double width = 0.2) {
    return R"({"id":")" + std::string(id) + R"(","kind":")" + std::string(kind) + R"(","x":0.5,"y":0.5,"width":)" +
           std::to_string(width) + R"(,"rotation":0,"visible":true})";
}

// A comma goes before an item once the list holds text, so one item gets none and three get two.
// No items at all gives `"decorations":[]`. The items must already be JSON objects; nothing here
// checks or quotes them.
std::string decorations(std::vector<std::string> items) {
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : ",") + item;
    return R"({"decorations":[)" + list + "]}";
}

// `members` is appended as written, so it is either empty or starts with a comma. It may repeat a
// name that stands earlier in the object: with `,"fontSize":15` the text holds both 40 and 15, and
// the case counts on the parser keeping the last one. Replacing the parser by one that keeps the
// first or refuses duplicates would break these cases.
std::string subtitle_style(std::string_view members) {
    return R"({"subtitleStyle":{"fontFamily":"sans","fontSize":40,"color":"#ffffff","rotation":0,"paper":false,)"
           R"("gap":0.3,"x":0,"y":0)" + std::string(members) + "}}";
}

// Overrides work as in subtitle_style, by a repeated member placed last. `enabled` is false here
// on purpose of the cases: a blur of 200, a short colour or an x of 300 is refused even while the
// shadow is switched off.
std::string shadow_text(std::string_view members) {
    return R"({"shadow":{"enabled":false,"color":"#000000","opacity":0.5,"x":2,"y":2,"blur":4)" +
           std::string(members) + "}}";
}

// `x` and `width` are texts that land outside quotes, so they must be JSON numbers; `align` lands
// inside them. The limits tried with it scale with the cover, which is 1080 wide: x passes at
// -1080 and fails at -1081, and a width of 2161 is one more than twice 1080. The subtitle's frame
// is tried the same way against the height, where 3841 is one more than twice 1920.
std::string text_frame(std::string_view x, std::string_view width, std::string_view align) {
    return R"({"textFrame":{"x":)" + std::string(x) + R"(,"y":100,"width":)" + std::string(width) + R"(,"align":")" +
           std::string(align) + R"("}})";
}

// Two empty fields carry meaning. An empty `message` marks a cover that passes, and `reader` is
// then not looked at. An empty `reader` beside a message says that a limit check refused the
// cover, and the loop then insists that the error has no cause.
struct Case {
    std::string name;
    Json cover;
    std::string message;              // empty: the cover passes
    std::vector<std::string> reader;  // what the reader's wrapped message names
};

// Some cases break two rules at once to pin down which is reported: a title with seven line feeds
// beside a subtitle of 121 characters gives the length message, and nine decorations with a bad
// first one give the count message. Reordering the checks in the validation would therefore fail
// here even if each check stayed right.
std::vector<Case> cases() {
    // The outer message shared by the cases the reader refuses. Since it says nothing about the
    // member at fault, those cases list words to be found in the cause.
    const std::string invalid = "封面参数无效";
    std::vector<Case> table = {
        // Reading: form and types.
        {"integer written as 1080", cover_with(R"({"width":1080})"), "", {}},
        {"integer with a fraction", cover_with(R"({"width":1080.0})"), invalid, {"`width`", "floating point"}},
        {"integer with an exponent", cover_with(R"({"fontSize":8e1})"), invalid, {"`fontSize`"}},
        {"negative integer before the range", cover_with(R"({"width":-1})"), invalid, {"`width`", "-1"}},
        {"integer beyond 32 bits", cover_with(R"({"height":4294967296})"), invalid, {"`height`"}},
        {"undeclared member", cover_with(R"({"fontWeight":700})"), invalid,
         {"`fontWeight`", "`width`, `height`, `title`", "`offsetY`, `background`"}},
        {"member in another case", cover_with(R"({"FontSize":96})"), invalid, {"`FontSize`"}},
        {"first missing in declaration order", cover_with("{}", {"title", "width"}), invalid,
         {"missing member `width`"}},
        {"required member null", cover_with(R"({"title":null})"), invalid, {"`title`", "null"}},
        {"number given as text", cover_with(R"({"shade":"0.2"})"), invalid, {"`shade`", "a number"}},
        {"optional null is absent", cover_with(R"({"strokeColor":null,"textFrame":null})"), "", {}},
        {"background null", cover_with(R"({"background":null})"), "", {}},
        {"frame background, kind last",
         cover_with(R"({"background":{"id":"f","seconds":3,"revision":3,"kind":"frame"}})"), "", {}},
        {"frame revision with a fraction",
         cover_with(R"({"background":{"kind":"frame","id":"f","seconds":3,"revision":3.0}})"), invalid,
         {"`background.revision`"}},
        {"kind compared exactly", cover_with(R"({"background":{"kind":"Frame","id":"f","seconds":3,"revision":3}})"),
         invalid, {"`Frame`", "`frame`, `asset`, `builtin`, `library`"}},
        {"member of another kind", cover_with(R"({"background":{"kind":"asset","assetId":"a","id":"b"}})"), invalid,
         {"unknown member `id`", "`background`"}},
        {"background without kind", cover_with(R"({"background":{"assetId":"a"}})"), invalid,
         {"missing member `kind`"}},
        {"builtin and library backgrounds",
         cover_with(R"({"background":{"kind":"builtin","id":"sunset"}})"), "", {}},
        {"background that names no picture", cover_with(R"({"background":{"kind":"library","templateId":"gone"}})"),
         "", {}},
        {"decoration without visible",
         cover_with(R"({"decorations":[{"id":"a","kind":"sun","x":0.5,"y":0.5,"width":0.2,"rotation":0}]})"), invalid,
         {"missing member `visible`", "`decorations[0]`"}},
        {"decorations not a list", cover_with(R"({"decorations":{}})"), invalid, {"`decorations`", "a list"}},
        {"decorations null", cover_with(R"({"decorations":null})"), "", {}},
        {"subtitle style without frame", cover_with(subtitle_style("")), "", {}},
        {"subtitle style member undeclared", cover_with(subtitle_style(R"(,"weight":1)")), invalid,
         {"`weight`", "`subtitleStyle`"}},
        {"subtitle font size with a fraction", cover_with(R"({"subtitleStyle":{"fontFamily":"sans","fontSize":40.5}})"),
         invalid, {"`subtitleStyle.fontSize`"}},
        {"shadow without blur", cover_with(R"({"shadow":{"enabled":true,"color":"#000000","opacity":1,"x":0,"y":0}})"),
         invalid, {"missing member `blur`", "`shadow`"}},

        // Validation, in the order of the checks.
        {"width 320", cover_with(R"({"width":320})"), "", {}},
        {"width 2560", cover_with(R"({"width":2560})"), "", {}},
        {"width 319", cover_with(R"({"width":319})"), "封面尺寸需为 320–2560", {}},
        {"width 2561", cover_with(R"({"width":2561})"), "封面尺寸需为 320–2560", {}},
        {"height 3000", cover_with(R"({"height":3000})"), "封面尺寸需为 320–2560", {}},
        {"title of 120 Chinese characters", cover_with(R"({"title":")" + repeated("字", 120) + "\"}"), "", {}},
        {"title of 121 characters", cover_with(R"({"title":")" + repeated("字", 121) + "\"}"), "封面文字最多 120 字", {}},
        {"subtitle of 121 characters", cover_with(R"({"subtitle":")" + repeated("a", 121) + "\"}"),
         "封面文字最多 120 字", {}},
        {"lengths before lines", cover_with(R"({"title":")" + repeated("a\\n", 7) + R"(","subtitle":")" +
                                            repeated("字", 121) + "\"}"),
         "封面文字最多 120 字", {}},
        {"five line feeds", cover_with(R"({"title":"1\n2\n3\n4\n5\n6"})"), "", {}},
        {"six line feeds", cover_with(R"({"title":"1\n2\n3\n4\n5\n6\n7"})"), "封面文字最多手动分成 6 行", {}},
        {"five line feeds and a trailing one", cover_with(R"({"subtitle":"1\n2\n3\n4\n5\n6\n"})"),
         "封面文字最多手动分成 6 行", {}},
        {"empty title", cover_with(R"({"title":""})"), "", {}},
        {"template in another case", cover_with(R"({"template":"Bold"})"), "封面模板无效", {}},
        {"only the first failure", cover_with(R"({"template":"Bold","color":"red"})"), "封面模板无效", {}},
        {"position middle", cover_with(R"({"position":"middle"})"), "标题位置无效", {}},
        {"font size 24", cover_with(R"({"fontSize":24})"), "", {}},
        {"font size 360", cover_with(R"({"fontSize":360})"), "", {}},
        {"font size 23", cover_with(R"({"fontSize":23})"), "标题字号无效", {}},
        {"mixed-case colour", cover_with(R"({"color":"#1A2b3C"})"), "", {}},
        {"three-digit colour", cover_with(R"({"color":"#fff"})"), "标题颜色无效", {}},
        {"colour without #", cover_with(R"({"color":"ffffff"})"), "标题颜色无效", {}},
        {"colour with non-hex digits", cover_with(R"({"color":"#ggg000"})"), "标题颜色无效", {}},
        {"stroke colour name", cover_with(R"({"strokeColor":"red"})"), "描边颜色无效", {}},
        {"text shift 0.4", cover_with(R"({"textX":0.4,"textY":-0.4})"), "", {}},
        {"text shift 0.41", cover_with(R"({"textX":0.41})"), "文字位置超出范围", {}},
        {"shade 0.85 and offset -1", cover_with(R"({"shade":0.85,"offsetY":-1})"), "", {}},
        {"shade 0.86", cover_with(R"({"shade":0.86})"), "封面画面参数超出范围", {}},
        {"zoom 0.99", cover_with(R"({"zoom":0.99})"), "封面画面参数超出范围", {}},
        {"offset 1.01", cover_with(R"({"offsetX":1.01})"), "封面画面参数超出范围", {}},
        {"font key in another case", cover_with(R"({"fontFamily":"Sans"})"), "花字字体无效", {}},
        {"letter spacing -0.2", cover_with(R"({"letterSpacing":-0.2})"), "", {}},
        {"letter spacing -0.21", cover_with(R"({"letterSpacing":-0.21})"), "字距超出范围", {}},
        {"line height 4.5", cover_with(R"({"lineHeight":4.5})"), "行高超出范围", {}},
        {"rotation 181", cover_with(R"({"rotation":181})"), "文字旋转超出范围", {}},
        {"stroke width 0.3", cover_with(R"({"strokeWidth":0.3})"), "描边宽度超出范围", {}},
        {"shadow depth 0.2", cover_with(R"({"shadowDepth":0.2})"), "投影深度超出范围", {}},
        {"frame x -1080", cover_with(text_frame("-1080", "500", "left")), "", {}},
        {"frame x -1081", cover_with(text_frame("-1081", "500", "left")), "文字 X超出范围", {}},
        {"frame width 15", cover_with(text_frame("0", "15", "left")), "文字宽度超出范围", {}},
        {"frame width 2161", cover_with(text_frame("0", "2161", "left")), "文字宽度超出范围", {}},
        {"frame align justify", cover_with(text_frame("0", "500", "justify")), "文字对齐无效", {}},
        {"fill opacity 1.5", cover_with(R"({"fillOpacity":1.5})"), "填充不透明度超出范围", {}},
        {"disabled shadow still checked", cover_with(shadow_text(R"(,"blur":200)")), "阴影模糊超出范围", {}},
        {"shadow colour", cover_with(shadow_text(R"(,"color":"#00000")")), "文字颜色无效", {}},
        {"shadow offset", cover_with(shadow_text(R"(,"x":300)")), "阴影 X超出范围", {}},
        {"subtitle font key in another case", cover_with(subtitle_style(R"(,"fontFamily":"Sans")")), "花字字体无效",
         {}},
        {"subtitle colour", cover_with(subtitle_style(R"(,"color":"white")")), "文字颜色无效", {}},
        {"subtitle font size 16", cover_with(subtitle_style(R"(,"fontSize":16)")), "", {}},
        {"subtitle font size 15", cover_with(subtitle_style(R"(,"fontSize":15)")), "副标题字号无效", {}},
        {"subtitle gap", cover_with(subtitle_style(R"(,"gap":1.6)")), "副标题间距超出范围", {}},
        {"subtitle place", cover_with(subtitle_style(R"(,"y":-0.5)")), "副标题位置超出范围", {}},
        {"subtitle frame against the cover's height",
         cover_with(subtitle_style(R"(,"frame":{"x":0,"y":3841,"width":100,"align":"center"})")), "文字 Y超出范围",
         {}},
        {"subtitle stroke colour", cover_with(subtitle_style(R"(,"strokeColor":"#12345")")), "文字颜色无效", {}},
        {"subtitle line height", cover_with(subtitle_style(R"(,"lineHeight":0.4)")), "行高超出范围", {}},
        {"eight decorations", cover_with(decorations({decoration("1"), decoration("2"), decoration("3"),
                                                       decoration("4"), decoration("5"), decoration("6"),
                                                       decoration("7"), decoration("8")})),
         "", {}},
        {"nine decorations, the first invalid",
         cover_with(decorations({decoration("", "paper"), decoration("2"), decoration("3"), decoration("4"),
                                 decoration("5"), decoration("6"), decoration("7"), decoration("8"),
                                 decoration("9")})),
         "最多添加 8 个装饰", {}},
        {"repeated decoration id", cover_with(decorations({decoration("a"), decoration("a")})), "装饰 ID 无效或重复",
         {}},
        {"empty decoration id", cover_with(decorations({decoration("")})), "装饰 ID 无效或重复", {}},
        {"decoration id of 78 bytes", cover_with(decorations({decoration(repeated("装", 26))})), "", {}},
        {"decoration id of 81 bytes", cover_with(decorations({decoration(repeated("装", 27))})), "装饰 ID 无效或重复",
         {}},
        {"decoration kind paper", cover_with(decorations({decoration("a", "paper")})), "装饰素材无效", {}},
        {"decoration width 0.03", cover_with(decorations({decoration("a", "sun", 0.03)})), "装饰大小超出范围", {}},
    };
    // Returned by value; the loop below keeps this temporary vector alive until its last round.
    return table;
}

// A wrong message is reported without ending the loop, so one run can show several broken cases.
// The two ASSERT checks do end it, because the lines after them need an error, or a cause, to read
// from.
TEST(CoverValidation, AcceptsOrRefusesEachCoverWithItsMessage) {
    for (const Case& test_case : cases()) {
        // Puts the case's name into the failures below, which would otherwise all point at the
        // same few lines.
        SCOPED_TRACE(test_case.name);
        const Result<Cover> result = validate_cover(test_case.cover);
        if (test_case.message.empty()) {
            // The streamed text is evaluated just when the expectation fails, so error() is not
            // called on a result that holds a cover.
            EXPECT_TRUE(result.ok()) << result.error().full_text();
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), test_case.message);
        // Tells the two kinds of refusal apart. A limit error that started to wrap a cause would
        // fail here, even with the right message.
        if (test_case.reader.empty()) {
            EXPECT_EQ(result.error().cause(), nullptr) << result.error().full_text();
            continue;
        }
        ASSERT_NE(result.error().cause(), nullptr);
        // Each fragment must occur somewhere in the cause, in no set order. For the undeclared
        // member that means its own name plus the start and the end of the list of declared ones,
        // which leaves the rest of the wording free to change.
        for (const std::string& words : test_case.reader)
            EXPECT_NE(result.error().cause()->message().find(words), std::string::npos)
                << result.error().cause()->message() << " lacks " << words;
    }
}

// Covers the JSON types besides object: text, number, boolean, null and list. The outer message
// alone is compared, so the cause may word each type as it likes.
TEST(CoverValidation, RefusesAValueThatIsNoObject) {
    for (const Json& value : {Json("cover"), Json(3), Json(true), Json(nullptr), Json::array()}) {
        const Result<Cover> result = validate_cover(value);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), "封面参数无效");
    }
}

// Calls check_range directly, with the value first, then the lower and the upper bound, because
// JSON has no way to write NaN or infinity and the table can't reach them.
TEST(CoverValidation, RangesIncludeBothBoundsAndRefuseWhatIsNotFinite) {
    EXPECT_TRUE(check_range("字距", -0.2, -0.2, 1).ok());
    EXPECT_TRUE(check_range("字距", 1, -0.2, 1).ok());
    // NaN compares false with both bounds, so a check written as "below the low or above the high"
    // would let it pass. 1.0000001 shows that no tolerance is added to the upper bound.
    for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1.0000001}) {
        const Result<void> result = check_range("阴影 Y", value, -0.2, 1);
        ASSERT_FALSE(result.ok());
        // The label is put straight before the fixed ending, with no space between, even when it
        // ends in a Latin letter.
        EXPECT_EQ(result.error().message(), "阴影 Y超出范围");
    }
}

}  // namespace
}  // namespace vantrel::cover
