#pragma once
// The tool groups, each returning its definitions in catalogue order. Called
// once, by the catalogue, in the order declared here.

#include <vector>

#include "tools/schema_nodes.h"
#include "tools/tool_definition.h"

namespace vantrel::tools {

// Skill readers and paid media generation.
std::vector<ToolDefinition> skill_and_generation_tools(const SharedSchemaNodes& nodes);
// Readiness check, projects and project files.
std::vector<ToolDefinition> project_tools(const SharedSchemaNodes& nodes);
// Assets, timeline editing and frame inspection.
std::vector<ToolDefinition> asset_and_timeline_tools(const SharedSchemaNodes& nodes);
// Covers.
std::vector<ToolDefinition> cover_tools(const SharedSchemaNodes& nodes);
// Preview, transcripts and captions.
std::vector<ToolDefinition> transcript_and_caption_tools(const SharedSchemaNodes& nodes);
// Animation scenes, templates and graphics.
std::vector<ToolDefinition> animation_and_graphic_tools(const SharedSchemaNodes& nodes);
// Story plan, silence suggestions and export jobs.
std::vector<ToolDefinition> story_plan_and_export_tools(const SharedSchemaNodes& nodes);
// Stock media.
std::vector<ToolDefinition> stock_media_tools(const SharedSchemaNodes& nodes);

}  // namespace vantrel::tools
