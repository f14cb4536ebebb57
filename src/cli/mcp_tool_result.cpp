/*
 * Shapes a tool's value or error text into the result object an MCP client expects. The catalog
 * entry of the tool decides whether the value is shown as an image or as JSON text; errors are
 * always one text item.
 */
#include "cli/mcp_tool_result.h"

#include "base/json_fields.h"
#include "base/strip_project_history.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

constexpr std::string_view kPngImageUrlPrefix = "data:image/png;base64,";

Json text_item(std::string text) {
    Json item = Json::object();
    item["type"] = "text";
    item["text"] = std::move(text);
    return item;
}

Json image_item(Json mime_type, Json data) {
    Json item = Json::object();
    item["type"] = "image";
    item["mimeType"] = std::move(mime_type);
    item["data"] = std::move(data);
    return item;
}

Json content_of(std::string_view tool_name, const Json& value) {
    const tools::ToolDefinition* tool = tools::find_tool(tool_name);
    // A tool that is not in the catalog falls back to JSON text.
    const tools::McpContent shown = tool ? tool->mcp_content : tools::McpContent::json_text;
    if (shown == tools::McpContent::frame_image)
        return Json::array({image_item(member_or_null(value, "mimeType"), member_or_null(value, "data"))});
    if (shown == tools::McpContent::rendered_png) {
        const std::string* url = json_string_member(value, "url");
        // A missing url or another image type falls through to the JSON text at the end, so the
        // value is still shown.
        if (url && url->starts_with(kPngImageUrlPrefix)) {
            return Json::array(
                {image_item("image/png", url->substr(kPngImageUrlPrefix.size())),
                 text_item("Rendered animation frame at " + to_compact_json(member_or_null(value, "seconds")) +
                           " seconds. Preview only; no asset saved.")});
        }
    }
    return Json::array({text_item(to_compact_json(value))});
}

}  // namespace

Json make_tool_success_result(std::string_view tool_name, Json value, bool output_schemas) {
    // Stripping comes first because both the content and the structured copy are made from this
    // value.
    value = strip_project_history(std::move(value));
    Json result = Json::object();
    // Must run before the value is moved into the structured part below.
    result["content"] = content_of(tool_name, value);
    result["isError"] = false;
    if (output_schemas) {
        Json structured = Json::object();
        structured["result"] = std::move(value);
        result["structuredContent"] = std::move(structured);
    }
    return result;
}

Json make_tool_error_result(std::string_view text) {
    Json result = Json::object();
    result["isError"] = true;
    result["content"] = Json::array({text_item(std::string(text))});
    return result;
}

}  // namespace vantrel::cli
