/*
 * Turns an MCP tool result into typed items or into plain text. Both ways read the blocks through
 * content_blocks; tool_result_items keeps each block in some form, while tool_result_text takes
 * text blocks only.
 */
#include "builtin_agent/tool_result_items.h"

namespace vantrel::builtin_agent {

namespace {

const Json& content_blocks(const Json& mcp_result) {
    // Static because a reference to it is returned; a local array would be gone by then.
    static const Json none = Json::array();
    const Json* blocks = json_member(mcp_result, "content");
    return blocks && blocks->is_array() ? *blocks : none;
}

ToolResultItem block_item(const Json& block) {
    const std::string* type = json_string_member(block, "type");
    if (type && *type == "text")
        if (const std::string* text = json_string_member(block, "text")) return TextContent{*text};
    if (type && *type == "image") {
        const std::string* data = json_string_member(block, "data");
        const std::string* mime_type = json_string_member(block, "mimeType");
        if (data && mime_type) return ImageContent{.data = *data, .format = MediaFormat::base64, .media_type = *mime_type};
    }
    // Text or image blocks that lack a needed string, such as an image without mimeType, end here
    // like unknown types and are kept as JSON.
    return TextContent{to_compact_json(block)};
}

}  // namespace

std::vector<ToolResultItem> tool_result_items(const Json& mcp_result) {
    std::vector<ToolResultItem> items;
    for (const Json& block : content_blocks(mcp_result)) items.push_back(block_item(block));
    if (items.empty()) {
        // structuredContent counts only when there are no blocks; the list is never empty, if need
        // be it holds one empty text.
        const Json* structured = json_member(mcp_result, "structuredContent");
        items.push_back(TextContent{structured ? to_compact_json(*structured) : std::string()});
    }
    return items;
}

std::string tool_result_text(const Json& mcp_result) {
    std::string text;
    // A flag instead of text.empty(), so that the pieces "" and "a" still get a line feed between
    // them.
    bool first = true;
    for (const Json& block : content_blocks(mcp_result)) {
        const std::string* type = json_string_member(block, "type");
        const std::string* piece = json_string_member(block, "text");
        if (!type || *type != "text" || !piece) continue;
        if (!first) text += '\n';
        text += *piece;
        first = false;
    }
    return text;
}

}  // namespace vantrel::builtin_agent
