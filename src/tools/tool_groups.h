#pragma once
// The tool groups, each returning its definitions in catalogue order. Called
// once, by the catalogue, in the order of the positions.

#include <vector>

#include "tools/schema_nodes.h"
#include "tools/tool_definition.h"

namespace vantrel::tools {

// Positions 1–13: skill readers and paid media generation.
std::vector<ToolDefinition> skill_and_generation_tools(const SharedSchemaNodes& nodes);
// Positions 14–24: readiness check, projects and project files.
std::vector<ToolDefinition> project_tools(const SharedSchemaNodes& nodes);
// Positions 25–33: assets, timeline editing and frame inspection.
std::vector<ToolDefinition> asset_and_timeline_tools(const SharedSchemaNodes& nodes);
// Positions 34–40: covers.
std::vector<ToolDefinition> cover_tools(const SharedSchemaNodes& nodes);
// Positions 41–46: preview, transcripts and captions.
std::vector<ToolDefinition> transcript_and_caption_tools(const SharedSchemaNodes& nodes);
// Positions 47–57: animation scenes, templates and graphics.
std::vector<ToolDefinition> animation_and_graphic_tools(const SharedSchemaNodes& nodes);
// Positions 58–63: story plan, silence suggestions and export jobs.
std::vector<ToolDefinition> story_plan_and_export_tools(const SharedSchemaNodes& nodes);
// Positions 64–68: stock media.
std::vector<ToolDefinition> stock_media_tools(const SharedSchemaNodes& nodes);

}  // namespace vantrel::tools
