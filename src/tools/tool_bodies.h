#pragma once
// The bodies of the tools, one function each, grouped by the file that
// holds them. The dispatcher's name table points at these.

#include <boost/asio/awaitable.hpp>

#include "base/json.h"
#include "base/result.h"
#include "tools/tool_call.h"

namespace vantrel::tools {

using ToolResult = boost::asio::awaitable<Result<Json>>;
using ToolBody = ToolResult (*)(ToolCall& call);

// For tools whose subsystem is not part of this build.
ToolResult tool_not_available(ToolCall& call);

// project_tools.cpp
ToolResult list_projects_tool(ToolCall& call);
ToolResult create_project_tool(ToolCall& call);
ToolResult get_project_tool(ToolCall& call);
ToolResult get_project_workspace_tool(ToolCall& call);
ToolResult list_project_files_tool(ToolCall& call);
ToolResult read_project_file_tool(ToolCall& call);
ToolResult write_project_file_tool(ToolCall& call);
ToolResult rename_project_tool(ToolCall& call);
ToolResult delete_project_tool(ToolCall& call);

// asset_timeline_tools.cpp
ToolResult search_assets_tool(ToolCall& call);
ToolResult rename_asset_tool(ToolCall& call);
ToolResult remove_asset_tool(ToolCall& call);
ToolResult set_timeline_tool(ToolCall& call);
ToolResult split_clip_tool(ToolCall& call);
ToolResult set_segments_tool(ToolCall& call);
ToolResult undo_tool(ToolCall& call);

// transcript_tools.cpp
ToolResult get_transcript_tool(ToolCall& call);
ToolResult search_transcript_tool(ToolCall& call);
ToolResult ingest_transcript_tool(ToolCall& call);
ToolResult generate_captions_tool(ToolCall& call);

// story_plan_tools.cpp: check_story_plan and apply_story_plan, told apart by name.
ToolResult story_plan_tool(ToolCall& call);

// job_tools.cpp
ToolResult get_export_tool(ToolCall& call);
ToolResult cancel_export_tool(ToolCall& call);

// silence_tools.cpp
ToolResult suggest_silence_cuts_tool(ToolCall& call);

// export_tools.cpp
ToolResult start_export_tool(ToolCall& call);

// frame_tools.cpp
ToolResult inspect_frame_tool(ToolCall& call);

// media_import_tools.cpp
ToolResult doctor_tool(ToolCall& call);
ToolResult import_assets_tool(ToolCall& call);
ToolResult import_video_tool(ToolCall& call);

// preview_tools.cpp
ToolResult prepare_preview_tool(ToolCall& call);

// transcription_tools.cpp
ToolResult transcribe_asset_tool(ToolCall& call);

// graphic_tools.cpp
ToolResult create_graphic_tool(ToolCall& call);

// cover_frame_tools.cpp
ToolResult capture_cover_frame_tool(ToolCall& call);

}  // namespace vantrel::tools
