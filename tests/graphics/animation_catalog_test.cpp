/*
 * Checks the built-in animation catalogue against a table of its entries, exact JSON texts and a
 * few rules that hold for all entries. The tests take the whole list from
 * builtin_animation_catalog or one entry from find_animation_template, and share nothing but
 * constant data, so their order does not matter. Some expectations overlap: an added or changed
 * entry may need a new row in the table, new totals in the test of the defaults, and new text in
 * the tests of single entries.
 */
#include "graphics/animation_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "graphics/builtin_catalog_text.h"
#include "tests/support/json_keys.h"
#include "tests/support/source_tree.h"
#include "tests/support/text_files.h"

namespace vantrel::graphics {
namespace {

using testing::member_names;

// Turns an array of strings into the form the table uses: ["text","items"] becomes "text, items",
// and an empty array an empty text.
std::string joined_texts(const Json& array) {
    std::string text;
    for (const Json& element : array) text += (text.empty() ? "" : ", ") + element.get<std::string>();
    return text;
}

TEST(AnimationCatalog, TheProgramCarriesTheRenderersFileByteForByte) {
    // Compares inside EXPECT_TRUE, so a mismatch is reported without printing both whole texts.
    // The file is read from the source tree when the test runs, so the tree must be present then.
    EXPECT_TRUE(builtin_catalog_text() == testing::read_text(testing::source_tree_path("motion/catalog.json")));
}

// The expected values of one entry; the position of a row in the table is the expected position of
// its entry.
struct TableRow {
    const char* id;
    const char* name;
    const char* category;
    unsigned version;
    unsigned duration;
    // The field names in their stored order, joined as joined_texts does it; a different order or
    // separator fails the comparison.
    const char* fields;
    const char* mode;
    const char* theme;  // null: the entry has none
    const char* accent;
    // The number of sample items in the defaults; 0 also stands for an entry without an "items"
    // member.
    std::size_t items;
};

// The catalogue's entries in stored order, as its table gives them.
const TableRow kTable[] = {
        {"motion-elastic", "弹性宣言", "文字特效", 6, 6, "text, subtitle, source", "full", nullptr, "#ff795f", 0},
        {"motion-wipe", "前后擦除", "资料展示", 6, 7, "text, subtitle, items, image, secondImage, source",
         "overlay", nullptr, "#c4aeff", 2},
        {"motion-metrics", "多指标数据卡", "数据可视化", 6, 7, "text, subtitle, items, source", "overlay", nullptr, "#ff946e", 3},
        {"signature-kinetic", "力量动字", "文字特效", 3, 6, "text, subtitle, source", "full", "tech", "#d9ff43", 0},
        {"signature-cutout", "剪贴观点", "文字特效", 3, 6, "text, subtitle, source", "full", "editorial", "#f0df58", 0},
        {"signature-orbit", "轨道数字", "数据可视化", 3, 6, "text, subtitle, value, source", "full", "studio", "#6ae6c7", 0},
        {"signature-quote", "编辑式金句", "引用卡片", 3, 6, "text, subtitle, source", "full", "editorial", "#f06644", 0},
        {"signature-chart", "光轨趋势", "数据可视化", 3, 6, "text, subtitle, items, source", "full", "tech", "#b7a1ff", 5},
        {"signature-prism", "折光章节", "章节标题", 3, 6, "text, subtitle, source", "full", "editorial", "#71c8da", 0},
        {"signature-nameplate", "纸带姓名条", "人物介绍", 4, 7, "text, subtitle, source", "overlay", "editorial", "#c6f26b", 0},
        {"signature-contrast", "对开观点", "信息图表", 4, 7, "text, subtitle, items, source",
         "full", "editorial", "#ffbd61", 2},
        {"signature-cause", "因果连锁", "信息图表", 4, 7, "text, subtitle, items, source", "full", "studio", "#74dfc2", 3},
        {"signature-roadmap", "折页步骤", "信息图表", 4, 7, "text, subtitle, items, source", "full", "editorial", "#b7c8ff", 3},
        {"signature-source", "批注摘录", "资料展示", 4, 7, "text, subtitle, source", "full", "editorial", "#edcd68", 0},
        {"signature-takeaways", "观点索引", "总结收尾", 4, 7, "text, subtitle, items, source", "full", "studio", "#e0f287", 3},
        {"lower-third", "人物姓名条", "人物介绍", 2, 5, "text, subtitle", "overlay", "studio", "#b8f26a", 0},
        {"speaker-card", "嘉宾介绍卡", "人物介绍", 2, 7, "text, subtitle, image, items", "overlay", "editorial", "#b8f26a", 2},
        {"emphasis", "荧光关键词", "文字特效", 2, 5, "text, subtitle", "overlay", "tech", "#b8f26a", 0},
        {"typewriter", "打字机观点", "文字特效", 2, 5, "text, subtitle", "overlay", "studio", "#b8f26a", 0},
        {"quote-card", "引用金句", "引用卡片", 2, 5, "text, subtitle, source", "overlay", "editorial", "#b8f26a", 0},
        {"title", "章节标题", "章节标题", 2, 5, "text, subtitle", "full", "tech", "#b8f26a", 0},
        {"chapter-overview", "章节概览", "章节标题", 2, 7, "text, items", "full", "editorial", "#b8f26a", 3},
        {"numbered-points", "编号要点", "信息图表", 2, 7, "text, items", "overlay", "editorial", "#b8f26a", 3},
        {"checklist", "勾选清单", "信息图表", 2, 7, "text, items", "overlay", "editorial", "#b8f26a", 4},
        {"comparison-card", "双栏对比", "信息图表", 2, 7, "text, items", "full", "editorial", "#b8f26a", 2},
        {"flow-steps", "步骤流程", "信息图表", 2, 7, "text, items", "full", "editorial", "#b8f26a", 4},
        {"timeline-milestones", "时间线里程碑", "信息图表", 2, 7, "text, items", "full", "editorial", "#b8f26a", 3},
        {"stat-counter", "数字说明", "数据可视化", 2, 5, "text, subtitle, value", "overlay", "editorial", "#b8f26a", 0},
        {"revenue-counter", "金额增长", "数据可视化", 2, 5, "text, subtitle, value", "overlay", "tech", "#b8f26a", 0},
        {"progress-ring", "进度环", "数据可视化", 2, 5, "text, subtitle, value", "overlay", "editorial", "#b8f26a", 0},
        {"bar-chart", "柱状比较", "数据可视化", 2, 7, "text, items, source", "full", "editorial", "#b8f26a", 4},
        {"line-chart", "趋势折线", "数据可视化", 2, 7, "text, items, source", "full", "tech", "#b8f26a", 5},
        {"donut-chart", "占比环图", "数据可视化", 2, 7, "text, items, source", "full", "editorial", "#b8f26a", 4},
        {"evidence-card", "截图资料卡", "资料展示", 2, 5, "text, subtitle, image, source", "overlay", "editorial", "#b8f26a", 0},
        {"browser-card", "浏览器展示", "资料展示", 2, 5, "text, subtitle, image, source", "full", "studio", "#b8f26a", 0},
        {"news-card", "新闻信息卡", "资料展示", 2, 5, "text, subtitle, source", "full", "editorial", "#b8f26a", 0},
        {"chat-bubbles", "对话气泡", "社交界面", 2, 7, "text, items", "overlay", "studio", "#b8f26a", 3},
        {"social-post", "社交引用卡", "社交界面", 2, 5, "text, subtitle, source", "overlay", "editorial", "#b8f26a", 0},
        {"recap-cta", "总结与行动", "总结收尾", 2, 7, "text, subtitle, items", "full", "tech", "#b8f26a", 3},
};

TEST(AnimationCatalog, EntriesFollowTheTableInStoredOrder) {
    const Json catalog = builtin_animation_catalog();
    // Has to stop the test on a mismatch, because the loop below uses the catalogue's index on
    // kTable and would run past its end if the catalogue were longer.
    ASSERT_EQ(catalog.size(), std::size(kTable));
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const Json& entry = catalog[i];
        const TableRow& row = kTable[i];
        // Adds the id to failures in this round, which would otherwise show just the differing
        // values.
        SCOPED_TRACE(row.id);
        // Compared as a list, so a missing, additional or moved member fails, not just a wrong
        // name.
        EXPECT_EQ(member_names(entry), (std::vector<std::string>{"id", "name", "category", "description", "effect",
                                                             "version", "engine", "duration", "fields", "defaults"}));
        EXPECT_EQ(entry["id"], row.id);
        EXPECT_EQ(entry["name"], row.name);
        EXPECT_EQ(entry["category"], row.category);
        EXPECT_TRUE(json_values_equal(entry["version"], Json(row.version)));
        EXPECT_EQ(entry["engine"], "remotion");
        EXPECT_TRUE(json_values_equal(entry["duration"], Json(row.duration)));
        EXPECT_EQ(joined_texts(entry["fields"]), row.fields);
        const Json& defaults = entry["defaults"];
        EXPECT_EQ(defaults["mode"], row.mode);
        // Checks both directions: "motion-elastic" has a null theme in its row and must not have
        // the member at all, while "title" must have it, with the value "tech" checked next.
        EXPECT_EQ(defaults.contains("theme"), row.theme != nullptr);
        if (row.theme) {
            EXPECT_EQ(defaults["theme"], row.theme);
        }
        EXPECT_EQ(defaults["accent"], row.accent);
        // A missing member counts as 0 items, so "emphasis" passes without one, while "bar-chart"
        // needs exactly 4.
        EXPECT_EQ(defaults.contains("items") ? defaults["items"].size() : 0u, row.items);
    }
}

// Every entry carries sample texts, its defaults keep one member order, and
// its items a label always.
TEST(AnimationCatalog, DefaultsHoldSampleTextsInOneMemberOrder) {
    // The one sequence that the defaults of all entries follow. Entries may leave members out, but
    // a member not listed here fails the test, so a new kind of default has to be added at its
    // proper place.
    const std::vector<std::string> order = {"text",  "subtitle", "source", "accent", "theme", "mode",
                                            "items", "value",    "prefix", "suffix", "motion"};
    std::size_t with_source = 0;
    std::set<std::string> categories;
    for (const Json& entry : builtin_animation_catalog()) {
        SCOPED_TRACE(entry["id"].get<std::string>());
        categories.insert(entry["category"].get<std::string>());
        const Json& defaults = entry["defaults"];
        EXPECT_FALSE(defaults["text"].get<std::string>().empty());
        EXPECT_TRUE(defaults["subtitle"].is_string());
        // Counts the entries with a sample source in their defaults. This differs from offering
        // the field: 23 rows of kTable list "source" among their fields, while 20 defaults are
        // expected to hold one.
        with_source += defaults.contains("source") ? 1 : 0;
        // The position in `order` of the member before; positions must not fall from one member to
        // the next. For "motion-metrics" they run 0, 1, 2, 3, 5, 6, 10, skipping theme, value,
        // prefix and suffix. With "mode" ahead of "accent" they would go from 5 to 3 and fail.
        std::size_t last = 0;
        for (const std::string& key : member_names(defaults)) {
            const auto at = std::find(order.begin(), order.end(), key);
            // Leaves the whole test, not just this entry, so the totals at the end go unchecked
            // after an unknown member.
            ASSERT_NE(at, order.end()) << key;
            EXPECT_GE(static_cast<std::size_t>(at - order.begin()), last) << key;
            last = static_cast<std::size_t>(at - order.begin());
        }
        // The empty array stands in for missing items, so entries without them pass this step with
        // nothing to check.
        for (const Json& item : defaults.value("items", Json::array()))
            EXPECT_FALSE(item["label"].get<std::string>().empty());
    }
    EXPECT_EQ(with_source, 20u);
    // Matches the distinct categories in kTable. The category of "custom-scene" would be a tenth,
    // but that scene is not part of the list.
    EXPECT_EQ(categories.size(), 9u);
}

// Compared as text, so member order and number kinds count: 12800 is an
// integer, 0.75 a fraction.
TEST(AnimationCatalog, MotionMetricsIsTheFullForm) {
    // The literal is parsed and written out again before the comparison, so its line breaks and
    // indentation do not matter, while the order of its members does.
    const Json expected = parse_json(R"({"id":"motion-metrics","name":"多指标数据卡","category":"数据可视化",
        "description":"以主次布局呈现三个独立指标，支持不同单位","effect":"错峰展开 · 数字计数 · 主指标聚焦",
        "version":6,"engine":"remotion","duration":7,"fields":["text","subtitle","items","source"],
        "defaults":{"text":"关键变化，一眼读懂","subtitle":"三个指标，建立完整视角。",
        "source":"示例数据 · 请替换为真实指标","accent":"#ff946e","mode":"overlay",
        "items":[{"label":"活跃用户","value":12800,"detail":"人"},{"label":"完成率","value":86,"detail":"%"},
        {"label":"平均用时","value":12,"detail":"分钟"}],
        "motion":{"enterDuration":0.75,"exitDuration":0.45,"stagger":0.22,"counterDuration":1.8,"easing":"snappy"}}})")
                              .value();
    const Json found = MUST(find_animation_template("motion-metrics"));
    EXPECT_EQ(to_compact_json(found), to_compact_json(expected));
    // The compact text cannot tell a signed 12800 from an unsigned one, as both are written alike,
    // so the kind is asked for directly.
    EXPECT_TRUE(found["defaults"]["items"][0]["value"].is_number_unsigned());
    EXPECT_TRUE(found["defaults"]["motion"]["enterDuration"].is_number_float());
}

// Covers what the table leaves out of the defaults. The members that have other checks are
// removed, and whatever is left must equal the expected text exactly, so an unexpected extra
// member fails too.
TEST(AnimationCatalog, OtherDefaultsOfTheTable) {
    const struct {
        const char* id;
        const char* members;  // the defaults beyond texts, colours, mode and items, as compact JSON
    } cases[] = {
        {"motion-elastic",
         R"({"motion":{"enterDuration":0.8,"exitDuration":0.45,"easing":"snappy","stagger":0.18}})"},
        {"motion-wipe", R"({"motion":{"enterDuration":0.8,"exitDuration":0.4,"easing":"cubic","counterDuration":2}})"},
        {"signature-orbit", R"({"value":128,"suffix":"%"})"},
        {"emphasis", R"({"motion":{"entrance":"reveal"}})"},
        {"typewriter", R"({"motion":{"entrance":"typewriter"}})"},
        {"stat-counter", R"({"value":75,"suffix":"%"})"},
        {"revenue-counter", R"({"value":128640,"prefix":"¥","suffix":""})"},
        {"progress-ring", R"({"value":82,"suffix":"%"})"},
        {"title", "{}"},
    };
    for (const auto& test_case : cases) {
        SCOPED_TRACE(test_case.id);
        // A copy of the defaults, which the loop below can cut down without touching the entry.
        Json defaults = MUST(find_animation_template(test_case.id))["defaults"];
        // Erasing a member that is not there does nothing, so one list serves all cases, including
        // "motion-elastic", which has no theme.
        for (const char* shown : {"text", "subtitle", "source", "accent", "theme", "mode", "items"})
            defaults.erase(shown);
        // For "stat-counter" the value 75 and the suffix remain, in that order; for "title"
        // nothing may remain, hence the empty object.
        EXPECT_EQ(to_compact_json(defaults), test_case.members);
    }
}

// The custom scene can be found by id although the catalogue's list does not hold it, so its full
// text is checked here and not through kTable.
TEST(FindAnimationTemplate, BuildsTheCustomSceneAndMatchesIdsExactly) {
    EXPECT_EQ(to_compact_json(MUST(find_animation_template("custom-scene"))),
              R"({"id":"custom-scene","name":"自定义 MG 场景","category":"自定义动画",)"
              R"("description":"Agent 自行组合元素、图片、图表与关键帧","effect":"独立场景 · 持续编辑","version":1,)"
              R"("engine":"remotion","duration":7,"fields":[],"defaults":{"text":"自定义 MG 场景","mode":"overlay",)"
              R"("motion":{"entrance":"none","exitDuration":0}}})");
    EXPECT_EQ(MUST(find_animation_template("recap-cta"))["name"], "总结与行动");
    // Near misses that a lenient lookup would accept: other letter case, a trailing space, and
    // "title" followed by a null character. The explicit length 6 keeps that character in the
    // string; a comparison that stops at the null would take it for "title".
    const std::string unknowns[] = {"Title", "custom-scene ", "Custom-Scene", "", std::string("title\0", 6)};
    for (const std::string& unknown : unknowns) {
        const auto found = find_animation_template(unknown);
        // Must end the test when a template is found, since the next line reads the error, which a
        // successful result does not have.
        ASSERT_FALSE(found.ok()) << unknown;
        EXPECT_EQ(found.error().message(), "未知动画模板");
    }
}

TEST(BuiltinAnimationCatalog, EveryCallGivesAFreshCopy) {
    Json first = builtin_animation_catalog();
    // Changes this test's own value; the calls that follow must still give the original id.
    first[0]["id"] = "changed";
    EXPECT_EQ(builtin_animation_catalog()[0]["id"], "motion-elastic");
    EXPECT_EQ(builtin_animation_catalog().back()["id"], "recap-cta");
    // Keeps the custom scene out of the list, where it would also upset the size and category
    // counts of the tests above.
    for (const Json& entry : builtin_animation_catalog()) EXPECT_NE(entry["id"], "custom-scene");
}

}  // namespace
}  // namespace vantrel::graphics
