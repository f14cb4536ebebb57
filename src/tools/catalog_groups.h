#pragma once
// The runs of the tool catalogue, each appending its descriptors in catalogue
// order. Called only by build_tool_catalog, in the order of the positions.

#include "base/json.h"
#include "tools/schema_nodes.h"

namespace vantrel::tools {

// Positions 1–13: skill readers and paid media generation.
void append_skill_and_generation_tools(Json& catalog, const SharedSchemaNodes& nodes);
// Positions 14–24: readiness check, projects and project files.
void append_project_tools(Json& catalog, const SharedSchemaNodes& nodes);
// Positions 25–33: assets, timeline editing and frame inspection.
void append_asset_and_timeline_tools(Json& catalog, const SharedSchemaNodes& nodes);
// Positions 34–40: covers.
void append_cover_tools(Json& catalog, const SharedSchemaNodes& nodes);
// Positions 41–46: preview, transcripts and captions.
void append_transcript_and_caption_tools(Json& catalog, const SharedSchemaNodes& nodes);
// Positions 47–57: animation scenes, templates and graphics.
void append_animation_and_graphic_tools(Json& catalog, const SharedSchemaNodes& nodes);
// Positions 58–63: story plan, silence suggestions and export jobs.
void append_story_plan_and_export_tools(Json& catalog, const SharedSchemaNodes& nodes);
// Positions 64–68: stock media.
void append_stock_media_tools(Json& catalog, const SharedSchemaNodes& nodes);

}  // namespace vantrel::tools
