/*
 * Tests how a native call is routed and how its arguments are read. The helper dispatch runs one
 * operation to its end, and failure turns the outcome into text that can be compared in one line.
 * One test compares the served names with the front end's source in both directions. Others cover
 * exact name matching, the refusal during an update, and the readers that work on a NativeCall.
 * The update phase is shared by the process, so the test that sets it puts it back to idle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/runtime.h"
#include "desktop/native_call_dispatcher.h"
#include "desktop/native_operation.h"
#include "desktop/update_phase.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::desktop {
namespace {

Result<Json> dispatch(std::string operation, Json args) {
    return block_on(dispatch_native_call_operation(std::move(operation), std::move(args)));
}

// A success comes back as "answered" plus its JSON, so a call that unexpectedly succeeds shows its
// answer in the failed comparison.
std::string failure(std::string operation, Json args) {
    const Result<Json> result = dispatch(std::move(operation), std::move(args));
    return result.ok() ? "answered " + to_compact_json(*result) : result.error().message();
}

// The operation names of the front end's table: one "    name: row(" line
// per operation between "export const operations = {" and "};".
std::set<std::string> front_end_operation_names() {
    std::istringstream lines(testing::read_text(testing::source_tree_path("frontend/src/bridge/operations.ts")));
    std::set<std::string> names;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "export const operations = {") inside = true;
        else if (inside && line == "};") break;
        else if (inside && line.starts_with("    ") && !line.starts_with("     ")) {
            // Exactly four spaces mark a row, and deeper lines are passed over. In "    refresh:
            // row(" the colon is at 11, so seven characters from position 4 give refresh.
            const std::size_t colon = line.find(": row(");
            if (colon != std::string::npos) names.insert(line.substr(4, colon - 4));
        }
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

TEST(NativeCallDispatcher, ServesExactlyTheOperationsOfTheFrontEndsTable) {
    const std::set<std::string> table = front_end_operation_names();
    // An empty table would mean that no row was recognised, and every served name would then be
    // reported as extra.
    ASSERT_FALSE(table.empty()) << "no rows found in frontend/src/bridge/operations.ts";
    const std::vector<std::string> served_list = native_operation_names();
    // The set differences need both ranges sorted the same way, which the sets guarantee whatever
    // order the names are served in.
    const std::set<std::string> served(served_list.begin(), served_list.end());
    std::vector<std::string> without_row;
    std::vector<std::string> not_served;
    std::ranges::set_difference(served, table, std::back_inserter(without_row));
    std::ranges::set_difference(table, served, std::back_inserter(not_served));
    EXPECT_TRUE(without_row.empty()) << "served without a row in operations.ts: " << joined(without_row);
    EXPECT_TRUE(not_served.empty()) << "in operations.ts but not served: " << joined(not_served);
}

TEST(NativeCallDispatcher, NamesMatchExactlyAndUnknownOnesAreRepeatedAsSent) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"Bootstrap", "未知操作 Bootstrap"},
        {"REFRESH", "未知操作 REFRESH"},
        {"refresh ", "未知操作 refresh "},
        {"", "未知操作 "},
        {"native_call", "未知操作 native_call"},
    };
    // The message repeats the name as it came, so the trailing space in "refresh " is kept and
    // nothing is trimmed or lowercased.
    for (const auto& c : cases) EXPECT_EQ(failure(c.name, Json::object()), c.message) << c.name;
}

// Both outcomes come from the operations themselves and not from the name lookup, which would
// answer with an unknown operation.
TEST(NativeCallDispatcher, AgentOperationsReachTheirBodies) {
    EXPECT_EQ(failure("cancelAgent", Json::object()), "answered null");
    EXPECT_EQ(failure("respondPermission", Json::object()), "缺少字段 token");
}

TEST(NativeCallDispatcher, WhileAnUpdateInstallsEveryOperationIsRefused) {
    set_update_phase("installing");
    // The name noSuchOperation gets the same refusal as the real ones, so the phase is checked
    // before the name. Once the phase is ready, the unknown name is reported again.
    for (const char* name : {"refresh", "updateStatus", "tool", "noSuchOperation"})
        EXPECT_EQ(failure(name, Json::object()), "Update installation is in progress") << name;
    set_update_phase("ready");
    EXPECT_EQ(failure("noSuchOperation", Json::object()), "未知操作 noSuchOperation");
    set_update_phase("idle");
}

// A member of the wrong type reads like an absent one. The revision is the exception: its JSON
// value is kept as sent, so 7.0 and "7" stay distinct until an operation validates or forwards it.
TEST(NativeCallCommonArguments, DefaultsForAbsentOrMistypedMembers) {
    const struct {
        const char* args;
        const char* id;
        const char* revision;
        const char* asset_id;
        const char* locale;
    } cases[] = {
        {R"({})", "", "null", "", "en"},
        {R"([1, 2])", "", "null", "", "en"},
        {R"("text")", "", "null", "", "en"},
        {R"(null)", "", "null", "", "en"},
        {R"({"id": 3, "assetId": null, "uiLocale": false})", "", "null", "", "en"},
        {R"({"id": "p", "revision": 7.0, "assetId": "a", "uiLocale": "zh"})", "p", "7.0", "a", "zh"},
        {R"({"revision": "7"})", "", "\"7\"", "", "en"},
    };
    for (const auto& c : cases) {
        const NativeCall call = read_common_arguments("x", MUST(parse_json(c.args)));
        EXPECT_EQ(call.id, c.id) << c.args;
        EXPECT_EQ(to_compact_json(call.revision), c.revision) << c.args;
        EXPECT_EQ(call.asset_id, c.asset_id) << c.args;
        EXPECT_EQ(call.ui_locale, c.locale) << c.args;
        // Arrays, texts and null are replaced by an object, so operations can look up members
        // without checking the type first.
        EXPECT_TRUE(call.args.is_object()) << c.args;
    }
}

// The number must be written as an integer: 7.0 and 1e3 parse as floating point and are refused
// although their values are whole. The largest accepted value is 18446744073709551615, the top of
// uint64_t.
TEST(NativeCallCommonArguments, ValidatedRevisionIsANonNegativeJsonInteger) {
    const struct {
        const char* args;
        std::optional<std::uint64_t> revision;
    } cases[] = {
        {R"({"revision": 7})", 7},
        {R"({"revision": 0})", 0},
        {R"({"revision": 18446744073709551615})", 18446744073709551615u},
        {R"({"revision": 7.0})", std::nullopt},
        {R"({"revision": 1e3})", std::nullopt},
        {R"({"revision": -1})", std::nullopt},
        {R"({"revision": "7"})", std::nullopt},
        {R"({"revision": null})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        const NativeCall call = read_common_arguments("x", MUST(parse_json(c.args)));
        const Result<std::uint64_t> revision = validated_revision(call);
        if (c.revision) {
            ASSERT_TRUE(revision.ok()) << c.args;
            EXPECT_EQ(*revision, *c.revision) << c.args;
        } else {
            ASSERT_FALSE(revision.ok()) << c.args;
            EXPECT_EQ(revision.error().message(), "版本无效") << c.args;
        }
    }
    // Built in code, a non-negative integer may be signed.
    EXPECT_EQ(MUST(validated_revision(read_common_arguments("x", Json{{"revision", std::int64_t{4}}}))), 4u);
}

TEST(NativeCallCommonArguments, ForwardedRevisionIsPassedOnUnchanged) {
    for (const char* args : {R"({"revision": 7.0})", R"({"revision": "3"})", R"({"revision": -1})", R"({})"}) {
        const NativeCall call = read_common_arguments("x", MUST(parse_json(args)));
        const Json& expected = MUST(parse_json(args)).value("revision", Json());
        EXPECT_TRUE(json_values_equal(forwarded_revision(call), expected)) << args;
        // The type is compared as well, because an integer 7 in place of 7.0 could pass as an
        // equal value.
        EXPECT_EQ(forwarded_revision(call).type(), expected.type()) << args;
    }
}

TEST(NativeCallCommonArguments, RequiredTextAndInterfaceLanguage) {
    const NativeCall call = read_common_arguments("x", Json{{"name", 5}, {"path", "/a"}, {"uiLocale", "zh-CN"}});
    // A number in place of a text is reported as a missing field, just like an absent member.
    EXPECT_EQ(required_text(call, "name").error().message(), "缺少字段 name");
    EXPECT_EQ(required_text(call, "other").error().message(), "缺少字段 other");
    EXPECT_EQ(MUST(required_text(call, "path")), "/a");
    for (const char* locale : {"zh-CN", "ZH", "", "en"})
        EXPECT_FALSE(interface_is_chinese(read_common_arguments("x", Json{{"uiLocale", locale}}))) << locale;
    EXPECT_TRUE(interface_is_chinese(read_common_arguments("x", Json{{"uiLocale", "zh"}})));
}

TEST(NativeCallToolOperation, RunsTheToolForAnUnboundCaller) {
    // The create_project tool stores a project, so a temporary home has to be in place before the
    // first call.
    testing::TempHome home;
    // Arguments that are not an object read as none: the name is missing.
    EXPECT_EQ(failure("tool", Json::array({"list_projects"})), "缺少字段 name");
    EXPECT_EQ(failure("tool", Json{{"name", "no_such_tool"}}), "未知工具 no_such_tool");
    const Json created = MUST(dispatch("tool", Json{{"name", "create_project"}, {"arguments", {{"name", "片子"}}}}));
    EXPECT_EQ(created["name"], "片子");
    const Json listed = MUST(dispatch("tool", Json{{"name", "list_projects"}, {"arguments", Json::object()}}));
    EXPECT_NE(to_compact_json(listed).find(created["id"].get<std::string>()), std::string::npos);
}

}  // namespace
}  // namespace vantrel::desktop
