#include "cli/mcp_tool_schemas.h"

#include <initializer_list>
#include <utility>

#include "tools/output_schema_support.h"
#include "tools/tool_catalog.h"

namespace vantrel::cli {
namespace {

using Member = std::pair<const char*, Json>;

Json typed(const char* type) {
    Json schema = Json::object();
    schema["type"] = type;
    return schema;
}

Json nullable(const char* type) {
    Json schema = Json::object();
    schema["type"] = Json::array({type, "null"});
    return schema;
}

Json enumeration(std::initializer_list<const char*> values) {
    Json schema = Json::object();
    schema["enum"] = Json::array();
    for (const char* value : values) schema["enum"].push_back(value);
    return schema;
}

Json constant(Json value) {
    Json schema = Json::object();
    schema["const"] = std::move(value);
    return schema;
}

// "type" first, "required" before "properties", properties in the given order.
Json object_schema(std::initializer_list<const char*> required, std::initializer_list<Member> properties) {
    Json schema = typed("object");
    schema["required"] = Json::array();
    for (const char* name : required) schema["required"].push_back(name);
    schema["properties"] = Json::object();
    for (const auto& [name, property] : properties) schema["properties"][name] = property;
    return schema;
}

Json array_of(Json items) {
    Json schema = typed("array");
    schema["items"] = std::move(items);
    return schema;
}

Json job_schema() {
    return object_schema({"id", "projectId", "kind", "status", "progress"},
                         {{"id", typed("string")},
                          {"projectId", typed("string")},
                          {"kind", typed("string")},
                          {"status", enumeration({"running", "done", "error", "cancelled"})},
                          {"progress", typed("number")},
                          {"assetId", typed("string")},
                          {"requestId", typed("string")},
                          {"error", typed("string")}});
}

Json already_imported_schema() {
    return object_schema({"alreadyImported", "assetId", "projectId", "status"},
                         {{"alreadyImported", constant(true)},
                          {"status", constant("done")},
                          {"assetId", typed("string")},
                          {"projectId", typed("string")}});
}

Json search_page_schema() {
    Json candidate = object_schema(
        {"candidateId", "provider", "title", "kind", "sourcePage", "previewKind", "originalAvailable"},
        {{"candidateId", typed("string")},
         {"provider", typed("string")},
         {"title", typed("string")},
         {"kind", typed("string")},
         {"sourcePage", typed("string")},
         {"previewUrl", nullable("string")},
         {"previewKind", enumeration({"image", "audio"})},
         {"originalAvailable", typed("boolean")},
         {"duration", nullable("number")},
         {"licenseUrl", typed("string")},
         {"attribution", typed("string")}});
    Json provider_status = object_schema({"provider", "status"},
                                         {{"provider", typed("string")},
                                          {"status", enumeration({"ok", "error"})},
                                          {"count", typed("integer")},
                                          {"error", typed("string")},
                                          {"nextPage", nullable("integer")}});
    return object_schema({"results", "providers", "query", "kind", "page"},
                         {{"query", typed("string")},
                          {"kind", enumeration({"image", "video", "audio", "music"})},
                          {"page", typed("integer")},
                          {"results", array_of(std::move(candidate))},
                          {"providers", array_of(std::move(provider_status))}});
}

Json output_schema(std::string_view tool_name) {
    Json schema = typed("object");
    schema["properties"] = Json::object();
    schema["properties"]["result"] = build_tool_result_schema(tool_name);
    schema["required"] = Json::array({"result"});
    schema["additionalProperties"] = false;
    return schema;
}

}  // namespace

Json build_tool_result_schema(std::string_view tool_name) {
    if (tool_name == "start_export" || tool_name == "get_export" || tool_name == "get_asset_acquisition_job")
        return job_schema();
    if (tool_name == "import_online_asset") {
        Json schema = Json::object();
        schema["anyOf"] = Json::array({job_schema(), already_imported_schema()});
        return schema;
    }
    if (tool_name == "cancel_asset_acquisition_job") return object_schema({"ok"}, {{"ok", constant(true)}});
    if (tool_name == "inspect_frame") {
        Json data = typed("string");
        data["contentEncoding"] = "base64";
        return object_schema({"mimeType", "data", "time", "assetId"}, {{"mimeType", constant("image/jpeg")},
                                                                       {"data", std::move(data)},
                                                                       {"time", typed("number")},
                                                                       {"assetId", typed("string")}});
    }
    if (tool_name == "list_projects") return array_of(typed("object"));
    if (tool_name == "list_stock_providers")
        return array_of(object_schema({"provider", "kinds", "hasApiKey", "hasAccessToken"},
                                      {{"provider", typed("string")},
                                       {"kinds", array_of(typed("string"))},
                                       {"hasApiKey", typed("boolean")},
                                       {"hasAccessToken", typed("boolean")}}));
    if (tool_name == "search_online_assets") return search_page_schema();
    return Json::object();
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
