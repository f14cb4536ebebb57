/*
 * Tests parse_graphic_context, which checks an animation context in JSON against a project id and
 * document and reduces it to a smaller record. A valid base context is varied by a member or two
 * per case, and each variant must give either one exact error text or a record with the expected
 * action. Cases with two faults show which check comes first. A second test compares whole records
 * as compact JSON, so member order and number formatting count there too.
 */
#include "graphics/graphic_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/store/project_documents.h"

namespace vantrel::graphics {
namespace {

using testing::kProjectId;

// The templateId inside "graphic" is what a context's own templateId has to match when its assetId
// names this asset.
Json template_animation(const std::string& id, const char* template_id) {
    Json asset = testing::image_asset(id, "/generated/" + id + "/thumbnail.png");
    asset["graphic"] = Json{{"engine", "remotion"}, {"templateId", template_id}};
    return asset;
}

// The assets cover the outcomes of a known assetId: "scene" and "titled" each fit one template and
// mismatch the other, while "picture" has no graphic record and so fits none.
Json request_document() {
    Json document = testing::current_project_document();
    document["assets"].push_back(template_animation("scene", "custom-scene"));
    document["assets"].push_back(template_animation("titled", "title"));
    document["assets"].push_back(testing::image_asset("picture", "/media/picture.png"));
    return document;
}

// A context as the editor sends it for a new title animation; each case
// changes members of it, and `kAbsent` removes one.
Json base_context() {
    // This context must pass as it stands, with the action "insert", so that a refused variant can
    // be blamed on its change alone. It names no asset, and an empty contentPatch is enough.
    return Json{{"projectId", kProjectId}, {"templateId", "title"}, {"at", 1.5},
                {"duration", 5.0},         {"insert", true},        {"contentPatch", Json::object()}};
}

// A string marks removal because JSON null is itself a value under test: "assetId null" and
// "insert null" must reach the parser as members that are present.
const Json kAbsent = "(absent)";

// Members that the base lacks, such as assetId, are added, so one call can remove, replace and
// add. The base is built anew each time and no case sees another's changes.
Json context_with(const Json& changes) {
    Json context = base_context();
    for (const auto& [key, value] : changes.items()) {
        if (value == kAbsent) {
            context.erase(key);
        } else {
            context[key] = value;
        }
    }
    return context;
}

// The base context padded by a member "pad" to exactly `bytes` of compact JSON.
Json context_of_size(std::size_t bytes) {
    // The empty pad is measured first, so the size already counts its name, quotes and comma. Each
    // 'x' then adds exactly one byte, as it needs no escaping. `bytes` must not be less than that
    // size, or the unsigned subtraction wraps round.
    Json context = context_with(Json{{"pad", ""}});
    const std::size_t size = to_compact_json(context).size();
    context["pad"] = std::string(bytes - size, 'x');
    EXPECT_EQ(to_compact_json(context).size(), bytes);
    return context;
}

// The row names with "before" carry two faults, and the message tells which check ran first:
// project, template, times, insert, contentPatch, its member names, then assetId. Moving a check
// in the parser changes the message of such a row.
TEST(ParseGraphicContext, ChecksInOrderAndReducesToTheAttachedRecord) {
    // These 17 names are the ones a contentPatch may hold. Of the names in the renderer's
    // parameter schema, "from", "overlays" and "scene" are left out, and each has a row below that
    // expects refusal.
    const Json all_names = Json{{"text", "a"},        {"subtitle", "b"},        {"value", 1u},
                                {"decimals", 0u},     {"prefix", ""},           {"suffix", "%"},
                                {"items", Json::array()}, {"source", ""},       {"imageAssetId", ""},
                                {"secondImageAssetId", ""}, {"accent", "#ffffff"}, {"theme", "tech"},
                                {"mode", "full"},     {"placement", "left"},    {"fontScale", 1.2},
                                {"radius", 4u},       {"motion", Json::object()}};
    const Json& absent = kAbsent;
    // A default-made Json is null. Both rows using it expect the same result as with the member
    // left out, so null does not count as a wrong type for insert or assetId.
    const Json null_value;
    // Limits are tested from both sides. A start of 86390 with 10 s ends at 86400 and passes,
    // while 10.5 s ends at 86400.5 and fails; a duration of 60 passes and 60.01 fails; a context
    // of 32768 bytes passes and 32769 fails. The action is compared only in accepted rows, so
    // refused ones leave it null.
    const struct {
        const char* name;
        Json context;
        const char* message;  // null: accepted
        const char* action;
    } cases[] = {
        {"the editor's context", base_context(), nullptr, "insert"},
        {"not an object", Json::array({base_context()}), "动画上下文无效或过大", nullptr},
        {"32768 bytes", context_of_size(32768), nullptr, "insert"},
        {"32769 bytes", context_of_size(32769), "动画上下文无效或过大", nullptr},
        {"no projectId", context_with({{"projectId", absent}}), "动画上下文不属于当前项目", nullptr},
        {"another project", context_with({{"projectId", "0b7c6f3e-1d2a-4c5b-8e9f-a0b1c2d3e4f6"}}),
         "动画上下文不属于当前项目", nullptr},
        {"projectId before templateId", context_with({{"projectId", 1u}, {"templateId", absent}}),
         "动画上下文不属于当前项目", nullptr},
        {"no templateId", context_with({{"templateId", absent}}), "缺少字段 templateId", nullptr},
        {"templateId a number", context_with({{"templateId", 3u}}), "缺少字段 templateId", nullptr},
        {"unknown template before times", context_with({{"templateId", "Title"}, {"at", absent}}),
         "未知动画模板", nullptr},
        {"no at", context_with({{"at", absent}, {"duration", absent}}), "无效数值 at", nullptr},
        {"at a text", context_with({{"at", "1"}}), "无效数值 at", nullptr},
        {"no duration", context_with({{"duration", absent}}), "无效数值 duration", nullptr},
        {"at -0.5", context_with({{"at", -0.5}}), "动画时间无效", nullptr},
        {"duration 60.01", context_with({{"duration", 60.01}}), "动画时间无效", nullptr},
        {"duration 0.09", context_with({{"duration", 0.09}}), "动画时间无效", nullptr},
        {"at 86390 for 10.5 s", context_with({{"at", 86390u}, {"duration", 10.5}}), "动画时间无效", nullptr},
        {"at 86390 for 10 s", context_with({{"at", 86390u}, {"duration", 10u}}), nullptr, "insert"},
        {"at 0 for 60 s", context_with({{"at", 0u}, {"duration", 60u}}), nullptr, "insert"},
        {"times before insert", context_with({{"at", -1}, {"insert", "yes"}}), "动画时间无效", nullptr},
        {"insert a text", context_with({{"insert", "yes"}}), "动画保存位置无效", nullptr},
        {"insert before contentPatch", context_with({{"insert", 1u}, {"contentPatch", absent}}),
         "动画保存位置无效", nullptr},
        {"insert missing", context_with({{"insert", absent}}), nullptr, "insert"},
        {"insert false", context_with({{"insert", false}}), nullptr, "create"},
        {"no contentPatch", context_with({{"contentPatch", absent}}), "需要内容修改对象", nullptr},
        {"contentPatch a list", context_with({{"contentPatch", Json::array()}}), "需要内容修改对象", nullptr},
        {"overlays", context_with({{"contentPatch", {{"text", "a"}, {"overlays", Json::array()}}}}),
         "上下文只能包含动画参数修改", nullptr},
        {"scene", context_with({{"templateId", "custom-scene"}, {"contentPatch", {{"scene", Json::object()}}}}),
         "上下文只能包含动画参数修改", nullptr},
        {"names before assetId", context_with({{"contentPatch", {{"from", 0u}}}, {"assetId", 12u}}),
         "上下文只能包含动画参数修改", nullptr},
        {"all 17 names", context_with({{"contentPatch", all_names}}), nullptr, "insert"},
        {"assetId 12", context_with({{"assetId", 12u}}), "动画素材 ID 无效", nullptr},
        {"assetId of no asset", context_with({{"assetId", "gone"}}), "素材不存在", nullptr},
        {"assetId of an image", context_with({{"assetId", "picture"}}), "动画素材与模板不一致", nullptr},
        {"assetId of another template", context_with({{"assetId", "scene"}}), "动画素材与模板不一致", nullptr},
        {"assetId null", context_with({{"assetId", null_value}}), nullptr, "insert"},
        {"insert null", context_with({{"insert", null_value}}), nullptr, "insert"},
        {"insert true with an assetId", context_with({{"assetId", "titled"}}), nullptr, "edit"},
        {"insert false with an assetId", context_with({{"assetId", "titled"}, {"insert", false}}), nullptr, "edit"},
        {"a custom scene", context_with({{"templateId", "custom-scene"}, {"assetId", "scene"}}), nullptr, "edit"},
    };
    const Json document = request_document();
    for (const auto& test_case : cases) {
        // The rows share one test body, so the trace is what names the row in a failure report.
        SCOPED_TRACE(test_case.name);
        const auto attached = parse_graphic_context(kProjectId, document, test_case.context);
        if (test_case.message) {
            // The assertion comes first because there is an error to read only in a failed result.
            // It also ends the whole test, so the rows after a wrongly accepted one do not run.
            ASSERT_FALSE(attached.ok());
            EXPECT_EQ(attached.error().message(), test_case.message);
        } else {
            ASSERT_TRUE(attached.ok()) << attached.error().message();
            // An accepted assetId gives "edit" whatever insert says. Without one, insert false
            // gives "create", and true, null or a missing insert gives "insert".
            EXPECT_EQ(attached.value()["action"], test_case.action);
        }
    }
}

TEST(ParseGraphicContext, MembersComeInTheRecordsOrderWhateverTheInputsOrder) {
    // The members stand in reverse order with a foreign one among them, so a parser that merely
    // copied its input would fail. Json keeps the order of insertion, which makes the comparison
    // of texts below meaningful.
    const Json context = Json{{"contentPatch", {{"motion", {{"stagger", 0.4}}}}},
                              {"insert", false},
                              {"duration", 6u},
                              {"extra", "ignored"},
                              {"at", 2u},
                              {"assetId", "titled"},
                              {"templateId", "title"},
                              {"projectId", kProjectId}};
    // "extra" is dropped without an error, templateName is added from the template, and insert
    // false still ends as "edit" because assetId is given.
    const Json attached = MUST(parse_graphic_context(kProjectId, request_document(), context));
    EXPECT_EQ(to_compact_json(attached),
              std::string(R"({"projectId":")") + kProjectId +
                  R"(","templateId":"title","templateName":"章节标题","assetId":"titled","action":"edit",)"
                  R"("at":2.0,"duration":6.0,"contentPatch":{"motion":{"stagger":0.4}}})");
    // The input held the unsigned integer 2, so the parser has to convert it; the same happens to
    // the duration, 6 becoming 6.0.
    EXPECT_TRUE(attached["at"].is_number_float());

    // With neither assetId nor insert in the input, the record still carries assetId, as null, and
    // the action falls back to "insert". Readers of the record can therefore count on both
    // members.
    const Json created = MUST(parse_graphic_context(kProjectId, request_document(),
                                                    Json{{"projectId", kProjectId},
                                                         {"templateId", "custom-scene"},
                                                         {"at", 0.25},
                                                         {"duration", 7u},
                                                         {"contentPatch", Json::object()}}));
    EXPECT_EQ(to_compact_json(created),
              std::string(R"({"projectId":")") + kProjectId +
                  R"(","templateId":"custom-scene","templateName":"自定义 MG 场景","assetId":null,)"
                  R"("action":"insert","at":0.25,"duration":7.0,"contentPatch":{}})");
}

}  // namespace
}  // namespace vantrel::graphics
