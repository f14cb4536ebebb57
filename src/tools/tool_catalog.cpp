/*
 * Collects the definitions that the tool groups return into one list and derives a JSON descriptor
 * array and a name index from it. All three share one order, so a single position from the index
 * leads to both a definition and its descriptor. The whole is built on the first lookup, and a
 * definition without a body or with a repeated name ends the process there, so code that gets a
 * definition from here can count on its body.
 */
#include "tools/tool_catalog.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/tool_groups.h"

namespace vantrel::tools {
namespace {

Json descriptor_of(const ToolDefinition& tool) {
    Json descriptor = Json::object();
    descriptor["name"] = tool.name;
    descriptor["description"] = tool.description;
    descriptor["inputSchema"] = tool.input_schema;
    // The destructive hint is false for every tool; the other two follow the definition.
    descriptor["annotations"] =
        schema_node({{"readOnlyHint", tool.read_only}, {"destructiveHint", false}, {"openWorldHint", tool.open_world}});
    return descriptor;
}

// A definition without a body, or a name given twice, is a mistake in the
// program that no caller could work around.
[[noreturn]] void refuse_definition(const std::string& name, const char* fault) {
    std::fprintf(stderr, "tool catalogue: %s: %s\n", name.c_str(), fault);
    std::abort();
}

class ToolCatalog {
public:
    ToolCatalog() {
        const SharedSchemaNodes nodes;
        for (auto group : {skill_and_generation_tools, project_tools, asset_and_timeline_tools, cover_tools,
                           transcript_and_caption_tools, animation_and_graphic_tools, story_plan_and_export_tools,
                           stock_media_tools})
            for (ToolDefinition& tool : group(nodes)) definitions_.push_back(std::move(tool));
        descriptors_ = Json::array();
        // Indexing waits until the list is complete: a push_back that reallocates moves the
        // strings, and views taken earlier could dangle.
        for (std::size_t i = 0; i < definitions_.size(); ++i) {
            const ToolDefinition& tool = definitions_[i];
            if (!tool.body) refuse_definition(tool.name, "no body");
            if (!index_.emplace(tool.name, i).second) refuse_definition(tool.name, "defined twice");
            descriptors_.push_back(descriptor_of(tool));
        }
    }

    std::span<const ToolDefinition> definitions() const { return definitions_; }
    const Json& descriptors() const { return descriptors_; }

    // The position of the named tool, or npos.
    std::size_t position(std::string_view name) const {
        const auto found = index_.find(name);
        return found == index_.end() ? std::string_view::npos : found->second;
    }

private:
    std::vector<ToolDefinition> definitions_;
    Json descriptors_;
    // Keys view the names held by definitions_, which never change.
    std::unordered_map<std::string_view, std::size_t> index_;
};

const ToolCatalog& catalog() {
    // Built on the first call, once even when threads race. Never copy the catalogue: a copy's
    // index would still view the names of the original.
    static const ToolCatalog built;
    return built;
}

}  // namespace

std::span<const ToolDefinition> tool_definitions() { return catalog().definitions(); }

const ToolDefinition* find_tool(std::string_view name) {
    const std::size_t at = catalog().position(name);
    return at == std::string_view::npos ? nullptr : &catalog().definitions()[at];
}

// Descriptors were appended in the order of the definitions, so the same position fits both.
const Json* find_tool_descriptor(std::string_view name) {
    const std::size_t at = catalog().position(name);
    return at == std::string_view::npos ? nullptr : &catalog().descriptors()[at];
}

Json build_tool_catalog() { return catalog().descriptors(); }

}  // namespace vantrel::tools
