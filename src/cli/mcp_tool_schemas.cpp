/*
 * Produces the tool list for a client and, for protocol versions that support it, adds an output
 * schema to each descriptor.
 */
#include "cli/mcp_tool_schemas.h"

#include "tools/output_schema_support.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

Json output_schema(std::string_view tool_name) {
    Json schema = Json::object();
    schema["type"] = "object";
    schema["properties"] = Json::object();
    // The wrapper mirrors structuredContent, where the tool's value sits under "result"; the two
    // must change together.
    schema["properties"]["result"] = build_tool_result_schema(tool_name);
    schema["required"] = Json::array({"result"});
    schema["additionalProperties"] = false;
    return schema;
}

}  // namespace

Json build_tool_result_schema(std::string_view tool_name) {
    const tools::ToolDefinition* tool = tools::find_tool(tool_name);
    // An empty schema accepts any value, so a tool without a declared result schema is still
    // described correctly.
    if (!tool || tool->result_schema.is_null()) return Json::object();
    return tool->result_schema;
}

Json list_mcp_tools(std::string_view protocol_version) {
    Json catalog = tools::build_tool_catalog();
    if (!tools::supports_output_schema(protocol_version)) return catalog;
    for (Json& descriptor : catalog) {
        const std::string* name = json_string_member(descriptor, "name");
        descriptor["outputSchema"] = output_schema(name ? std::string_view(*name) : std::string_view());
    }
    return catalog;
}

}  // namespace vantrel::cli
