/*
 * Checks the tool catalogue as callers see it: its serialised bytes, the structure of its
 * descriptors, and the way its accessors share or copy stored data. The golden test pins the exact
 * output, while the structural tests name the tool that broke a rule. The later tests separate two
 * access paths: build_tool_catalog gives a copy that may be edited freely, while
 * find_tool_descriptor and find_tool return pointers that stay the same between calls.
 */
#include "tools/tool_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/golden_file.h"

namespace vantrel::tools {
namespace {

// Keys come back in iteration order, so comparing the result with a literal list checks order as
// well as presence, and an extra key fails too.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The position of the named tool in a copy of the catalogue, or the copy's
// size (which `at` refuses) when it holds no such tool.
std::size_t position_in(const Json& catalog, std::string_view name) {
    // The bound is tested before the index, so a missing name ends the loop at size() without
    // reading past the last element.
    std::size_t at = 0;
    while (at < catalog.size() && catalog[at]["name"] != name) ++at;
    return at;
}

// The exact bytes, order and number kinds of every descriptor are the golden
// file's; the tests below check the structure every descriptor must keep.
TEST(ToolCatalog, CompactJsonMatchesGolden) {
    testing::expect_matches_golden("tool_catalog.json", to_compact_json(build_tool_catalog()) + "\n");
}

TEST(ToolCatalog, HoldsUniquelyNamedToolsWithBodies) {
    const auto definitions = tool_definitions();
    // An empty list would let the loop below pass without checking anything, so the test stops
    // here.
    ASSERT_FALSE(definitions.empty());
    std::set<std::string> names;
    for (const ToolDefinition& tool : definitions) {
        EXPECT_TRUE(names.insert(tool.name).second) << tool.name << " is defined twice";
        EXPECT_NE(tool.body, nullptr) << tool.name;
    }
}

TEST(ToolCatalog, EveryDescriptorHasItsKeysAndAClosedObjectSchema) {
    for (const Json& descriptor : build_tool_catalog()) {
        const auto& name = descriptor["name"];
        EXPECT_EQ(keys_of(descriptor), (std::vector<std::string>{"name", "description", "inputSchema", "annotations"}))
            << name;
        EXPECT_EQ(keys_of(descriptor["annotations"]),
                  (std::vector<std::string>{"readOnlyHint", "destructiveHint", "openWorldHint"}))
            << name;
        EXPECT_FALSE(descriptor["annotations"]["destructiveHint"].get<bool>()) << name;
        const Json& schema = descriptor["inputSchema"];
        EXPECT_EQ(keys_of(schema), (std::vector<std::string>{"type", "properties", "required", "additionalProperties"}))
            << name;
        EXPECT_EQ(schema["type"], "object") << name;
        EXPECT_TRUE(schema["properties"].is_object()) << name;
        // The type is tested first because get<bool>() throws on a value that is not a boolean;
        // the short circuit turns a wrong type into a plain failure that names the tool.
        EXPECT_TRUE(schema["additionalProperties"].is_boolean() && !schema["additionalProperties"].get<bool>()) << name;
        for (const Json& required : schema["required"])
            EXPECT_TRUE(schema["properties"].contains(required.get<std::string>())) << name << " " << required;
    }
}

TEST(ToolCatalog, TheThreeCoverEmbeddingsAreOneNode) {
    // The plain auto return type yields a copy of the properties, so indexing the result cannot
    // touch the stored descriptor.
    const auto cover_of = [](std::string_view tool) {
        return (*find_tool_descriptor(tool))["inputSchema"]["properties"];
    };
    const std::string compact = to_compact_json(cover_of("set_cover")["cover"]);
    EXPECT_EQ(to_compact_json(cover_of("save_cover_template")["cover"]), compact);
    // Here the cover schema describes the values of a map: variants has free keys, and
    // additionalProperties constrains what each key holds.
    EXPECT_EQ(to_compact_json(cover_of("set_cover_group")["group"]["properties"]["variants"]["additionalProperties"]),
              compact);
}

TEST(ToolCatalog, EachCopyIsIndependentOfTheStoredCatalogue) {
    Json first = build_tool_catalog();
    const Json second = build_tool_catalog();
    EXPECT_EQ(to_compact_json(first), to_compact_json(second));
    // One edit adds a key near the top and the other empties a deeply nested array, so a copy that
    // shared inner nodes would be caught as well.
    first.at(position_in(first, "list_skills"))["outputSchema"] = Json::object();
    first.at(position_in(first, "set_cover"))["inputSchema"]["properties"]["cover"]["required"].clear();
    const Json third = build_tool_catalog();
    EXPECT_EQ(to_compact_json(second), to_compact_json(third));
    EXPECT_FALSE(find_tool_descriptor("list_skills")->contains("outputSchema"));
    EXPECT_FALSE((*find_tool_descriptor("set_cover"))["inputSchema"]["properties"]["cover"]["required"].empty());
}

TEST(ToolCatalog, LookupMatchesNamesExactlyAndPointsIntoTheStoredCatalogue) {
    const Json* descriptor = find_tool_descriptor("cancel_asset_acquisition_job");
    ASSERT_NE(descriptor, nullptr);
    // Equal addresses from two calls show that the lookup does not build a new object each time.
    EXPECT_EQ(descriptor, find_tool_descriptor("cancel_asset_acquisition_job"));
    const Json copy = build_tool_catalog();
    const std::size_t at = position_in(copy, "cancel_asset_acquisition_job");
    EXPECT_EQ(to_compact_json(*descriptor), to_compact_json(copy.at(at)));
    ASSERT_NE(find_tool("cancel_asset_acquisition_job"), nullptr);
    // The same index serves both lists, so the catalogue must keep the order of
    // tool_definitions().
    EXPECT_EQ(find_tool("cancel_asset_acquisition_job"), &tool_definitions()[at]);
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded NUL, making the last name eight characters long; a C string
    // comparison would stop after the sixth and see just "doctor".
    for (std::string_view miss : {"Doctor"sv, "doctor "sv, ""sv, "doctor\0x"sv}) {
        EXPECT_EQ(find_tool_descriptor(miss), nullptr) << miss;
        EXPECT_EQ(find_tool(miss), nullptr) << miss;
    }
}

}  // namespace
}  // namespace vantrel::tools
