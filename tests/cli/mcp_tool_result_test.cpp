/*
 * Pins the JSON an MCP client gets back from a tool call and the schemas that announce it. Results
 * are built from a tool name and a value, then compared as compact text, so member order counts as
 * much as content. The schema tests tie both halves together: the advertised output schema wraps
 * each tool's result schema under "result", the same wrapper that structuredContent uses.
 */
#include <gtest/gtest.h>

#include "cli/mcp_tool_result.h"
#include "cli/mcp_tool_schemas.h"

namespace vantrel::cli {
namespace {

TEST(McpToolResult, ProjectDocumentsLoseTheirHistoryAtAnyDepth) {
    const Json value = Json::parse(R"({"projects":[{"id":"p","revision":3,"timeline":{},"history":[1],"name":"n"}],
                                       "history":"kept"})");
    const Json result = make_tool_success_result("list_projects", value, true);
    // The value appears twice, as escaped text and under structuredContent, and both copies have
    // lost the inner history. The outer "history" stays because its object has no revision and
    // timeline.
    EXPECT_EQ(to_compact_json(result),
              R"({"content":[{"type":"text","text":"{\"projects\":[{\"id\":\"p\",\"revision\":3,\"timeline\":{},)"
              R"(\"name\":\"n\"}],\"history\":\"kept\"}"}],"isError":false,"structuredContent":{"result":)"
              R"({"projects":[{"id":"p","revision":3,"timeline":{},"name":"n"}],"history":"kept"}}})");
    EXPECT_FALSE(make_tool_success_result("get_project", value, false).contains("structuredContent"));
}

TEST(McpToolResult, ContentByToolName) {
    struct Case {
        const char* tool;
        const char* value;
        const char* content;
    };
    // The tool name picks the form of the content. A preview's data URL is split at its header, so
    // "data:image/png;base64,iVBO" gives mimeType image/png and data iVBO, while a plain path
    // falls back to text. Absent members come out as null.
    const Case cases[] = {
        {"inspect_frame", R"({"mimeType":"image/jpeg","data":"AAA","time":1.0})",
         R"([{"type":"image","mimeType":"image/jpeg","data":"AAA"}])"},
        {"inspect_frame", R"({"time":1.0})", R"([{"type":"image","mimeType":null,"data":null}])"},
        {"preview_graphic", R"({"url":"data:image/png;base64,iVBO","seconds":1.5})",
         R"([{"type":"image","mimeType":"image/png","data":"iVBO"},)"
         R"({"type":"text","text":"Rendered animation frame at 1.5 seconds. Preview only; no asset saved."}])"},
        {"preview_animation_scene", R"({"url":"data:image/png;base64,"})",
         R"([{"type":"image","mimeType":"image/png","data":""},)"
         R"({"type":"text","text":"Rendered animation frame at null seconds. Preview only; no asset saved."}])"},
        {"preview_graphic", R"({"url":"/tmp/frame.png"})",
         R"([{"type":"text","text":"{\"url\":\"/tmp/frame.png\"}"}])"},
        {"get_export", R"({"名":"值"})", R"([{"type":"text","text":"{\"名\":\"值\"}"}])"},
    };
    for (const auto& c : cases) {
        const Json result = make_tool_success_result(c.tool, Json::parse(c.value), false);
        EXPECT_EQ(to_compact_json(result["content"]), c.content) << c.tool << " " << c.value;
    }
    EXPECT_EQ(to_compact_json(make_tool_error_result("坏了")),
              R"({"isError":true,"content":[{"type":"text","text":"坏了"}]})");
}

TEST(McpToolSchemas, ResultSchemasByName) {
    // An empty schema accepts any value, so this tool's result is left unconstrained.
    EXPECT_EQ(to_compact_json(build_tool_result_schema("cancel_export")), "{}");
    EXPECT_EQ(to_compact_json(build_tool_result_schema("cancel_asset_acquisition_job")),
              R"({"type":"object","required":["ok"],"properties":{"ok":{"const":true}}})");
    EXPECT_EQ(to_compact_json(build_tool_result_schema("list_projects")),
              R"({"type":"array","items":{"type":"object"}})");
    EXPECT_EQ(to_compact_json(build_tool_result_schema("import_online_asset")["anyOf"][1]),
              R"({"type":"object","required":["alreadyImported","assetId","projectId","status"],"properties":)"
              R"({"alreadyImported":{"const":true},"status":{"const":"done"},"assetId":{"type":"string"},)"
              R"("projectId":{"type":"string"}}})");
    const Json page = build_tool_result_schema("search_online_assets");
    EXPECT_EQ(to_compact_json(page["properties"]["results"]["items"]["properties"]["previewUrl"]),
              R"({"type":["string","null"]})");
    // The first key shows that properties keep the order they were built in, not an alphabetical
    // one.
    EXPECT_EQ(page["properties"].begin().key(), "query");
}

TEST(McpToolSchemas, OutputSchemasOnlyForNewerVersions) {
    for (const char* version : {"2024-11-05", "2025-03-26"}) {
        const Json tools = list_mcp_tools(version);
        // Without this check an empty tool list would pass the loop below without testing
        // anything.
        ASSERT_FALSE(tools.empty());
        for (const Json& tool : tools) EXPECT_FALSE(tool.contains("outputSchema")) << version;
    }
    for (const char* version : {"2025-06-18", "2025-11-25"}) {
        for (const Json& tool : list_mcp_tools(version)) {
            EXPECT_EQ(tool.items().begin().key(), "name");
            // Reads the stored object directly to reach its last member, so the schema must come
            // after everything else in the tool.
            EXPECT_EQ(std::prev(tool.get_ref<const Json::object_t&>().end())->first, "outputSchema");
            const Json& schema = tool["outputSchema"];
            EXPECT_EQ(to_compact_json(schema["required"]), R"(["result"])");
            EXPECT_EQ(schema["additionalProperties"], false);
            // Comparing with the builder's own answer keeps the advertised schema from drifting
            // away from the per-tool one.
            EXPECT_EQ(to_compact_json(schema["properties"]["result"]),
                      to_compact_json(build_tool_result_schema(tool["name"].get<std::string>())));
        }
    }
}

}  // namespace
}  // namespace vantrel::cli
