// Animation scenes, templates and graphics: the readers of the template
// catalogue and of animation assets, still previews, saves of editable
// animations, and the still title graphic.

#include "base/json_fields.h"
#include "base/runtime.h"
#include "content/title_graphics.h"
#include "graphics/animation_catalog.h"
#include "graphics/animation_save.h"
#include "graphics/animation_schemas.h"
#include "graphics/custom_scene.h"
#include "graphics/graphic_reading.h"
#include "graphics/motion_preview.h"
#include "tools/tool_arguments.h"
#include "tools/tool_groups.h"

namespace vantrel::tools {
namespace {

// Awaits nothing, so the catalogue is returned on the thread that runs the coroutine. The
// co_return is still needed to make a ToolResult.
ToolResult list_animation_templates_tool(ToolCall&) { co_return graphics::builtin_animation_catalog(); }

// The schema files are read from disk, so the readers run on the blocking pool.
ToolResult get_animation_scene_schema_tool(ToolCall&) {
    // The lambda captures nothing, because the schema is the same for every project and call.
    co_return co_await run_blocking([] { return graphics::get_animation_scene_schema(); });
}

ToolResult get_animation_template_tool(ToolCall& call) {
    // Copied into a string that lives in the coroutine frame. The frame stays alive while the
    // coroutine is suspended, so the lambda on the pool can capture it by reference.
    const std::string template_id(CO_TRY(require_string_field(call.arguments, "template")));
    co_return co_await run_blocking([&] { return graphics::get_animation_template(template_id); });
}

ToolResult get_graphic_tool(ToolCall& call) {
    // asset_id is optional and is dereferenced inside the lambda below, so its absence has to be
    // settled here.
    if (!call.asset_id) co_return Error("需要 assetId");
    co_return co_await run_blocking([&] { return graphics::get_graphic(call.project_id, *call.asset_id); });
}

// Not a coroutine itself: it hands the ToolResult of the graphics library straight back. The
// wrappers below that only forward their arguments work the same way.
ToolResult preview_graphic_tool(ToolCall& call) { return graphics::preview_motion_graphic(call.arguments); }

// A custom scene is previewed as the pseudo-template with the scene's name as
// the animation's text.
ToolResult preview_animation_scene_tool(ToolCall& call) {
    // From here on a scene takes the same path as preview_graphic, so a change to
    // preview_motion_graphic affects both tools.
    return graphics::preview_motion_graphic(graphics::custom_scene_arguments(call.arguments));
}

// The flag is all that separates this tool from patch_graphic: false for a save with full
// parameters, true for a patch.
ToolResult save_graphic_tool(ToolCall& call) { return graphics::save_motion_graphic(call.arguments, false); }

// Shares save_motion_graphic with the tool above, so a change there has to suit both full
// parameters and a patch.
ToolResult patch_graphic_tool(ToolCall& call) { return graphics::save_motion_graphic(call.arguments, true); }

// Custom scenes are saved through functions of their own, although their preview shares the
// template route.
ToolResult create_animation_scene_tool(ToolCall& call) { return graphics::create_animation_scene(call.arguments); }

ToolResult patch_animation_scene_tool(ToolCall& call) { return graphics::patch_animation_scene(call.arguments); }

// The still title graphic: arguments read here, drawing and storing in the
// captions library.
ToolResult create_graphic_tool(ToolCall& call) {
    // All arguments are read before the work is handed over, so a missing one ends the call before
    // anything is drawn. CO_TRY takes the place of TRY here, since a coroutine may not use a plain
    // return.
    const std::uint64_t revision = CO_TRY(get_expected_revision(call.arguments));
    const std::string template_name(CO_TRY(require_string_field(call.arguments, "template")));
    const std::string text(CO_TRY(require_string_field(call.arguments, "text")));
    // Captures by reference are valid because co_await keeps this frame, with the three locals
    // above, alive until the work is done. The project id comes from the call itself, not from the
    // arguments.
    co_return co_await run_blocking(
        [&] { return content::create_graphic(call.project_id, revision, template_name, text); });
}

}  // namespace

// Builds the definitions anew on each call, in the order they are pushed, with common schema nodes
// taken from `nodes`. Designated initialisers must follow the member order of ToolDefinition, so a
// new field has to be placed accordingly. read_only is set just on the tools that read or preview;
// those that create, patch or save leave it at its default. A property missing from the required
// list is optional to the caller.
std::vector<ToolDefinition> animation_and_graphic_tools(const SharedSchemaNodes& nodes) {
    std::vector<ToolDefinition> tools;
    // Takes no arguments; the names it lists are what get_animation_template and the template
    // tools expect in `template`.
    tools.push_back({
        .name = "list_animation_templates",
        .description = "List available Remotion MG templates by category, effect, editable fields and defaults. Sample "
                       "chart values are demonstrations: supply actual evidence-based data for user videos.",
        .input_schema = no_arguments_schema(),
        .read_only = true,
        .body = list_animation_templates_tool,
    });
    // The scene tools declare `scene` and `edit` as plain objects, so this tool is where a caller
    // learns their exact form.
    tools.push_back({
        .name = "get_animation_scene_schema",
        .description =
            "Get the exact custom animation scene and edit schemas. Author your own text, counters, vectors, imported "
            "images/crops, charts, nested groups, clipping, gradients and per-element keyframes; no template selection "
            "needed. Coordinates are scene pixels; keyframe times are seconds. Defaults are transparent. Read before "
            "authoring.",
        .input_schema = no_arguments_schema(),
        .read_only = true,
        .body = get_animation_scene_schema_tool,
    });
    // Marked read_only because rendering a frame stores nothing in the project. For the same
    // reason projectId is optional and no revision is asked for; `seconds` may be left out too.
    // The last two fields mark the result as an image for both MCP and the command line.
    tools.push_back({
        .name = "preview_animation_scene",
        .description =
            "Render an actual PNG frame of an Agent-authored custom scene without saving project assets. Include "
            "projectId when the scene references imported images. Check entrance, reading hold and exit. Use verified "
            "chart data.",
        .input_schema = object_schema(schema_node({{"scene", nodes.any_object_schema()},
                                                   {"width", nodes.positive_integer_schema()},
                                                   {"height", nodes.positive_integer_schema()},
                                                   {"seconds", nodes.number_schema()},
                                                   {"duration", nodes.number_schema()},
                                                   {"projectId", nodes.uuid_schema()}}),
                                      {"scene", "width", "height", "duration"}),
        .read_only = true,
        .body = preview_animation_scene_tool,
        .mcp_content = McpContent::rendered_png,
        .cli = {.image_output = true},
    });
    // projectId and expectedRevision are required but not listed among the properties here;
    // revised_project_properties supplies them. `at` has to stay optional, because leaving it out
    // is a request of its own: create the asset without placing it.
    tools.push_back({
        .name = "create_animation_scene",
        .description =
            "Create an editable MG asset directly from a custom scene, without any template. Renders locally with "
            "undo. Omitting at creates only in My Assets; supplying at also inserts on an upper MG track. Preserve "
            "source audio. Poll/cancel render jobs with existing job tools. Use deferRender=true for responsive "
            "editing; frames are prepared in the background or before export. Read get_animation_scene_schema first.",
        .input_schema = object_schema(revised_project_properties(nodes, {{"scene", nodes.any_object_schema()},
                                                                         {"duration", nodes.number_schema()},
                                                                         {"deferRender", nodes.boolean_schema()},
                                                                         {"at", nodes.number_schema()}}),
                                      {"projectId", "expectedRevision", "scene", "duration"}),
        .body = create_animation_scene_tool,
    });
    // Writes out its properties in full, with assetId between the project and the revision. Only
    // `edit` carries the change, and duration can be left out when the length is not to be
    // altered. For example, an edit with a single remove(id) operation names one element and need
    // not repeat the rest of the scene.
    tools.push_back({
        .name = "patch_animation_scene",
        .description =
            "Continue editing an existing custom MG asset by stable element IDs. Read get_graphic first. edit contains "
            "optional scenePatch and operations: add(element,parentId?,index?), update(id,patch), remove(id). Nested "
            "object patches merge; arrays replace. Keeps assetId, untouched siblings, clip positions and trims, and "
            "renders a new immutable cache with undo. Use deferRender=true for responsive editing; frames are prepared "
            "in the background or before export. Read get_animation_scene_schema for exact schema.",
        .input_schema = object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                                   {"assetId", nodes.string_schema()},
                                                   {"expectedRevision", nodes.positive_integer_schema()},
                                                   {"edit", nodes.any_object_schema()},
                                                   {"duration", nodes.number_schema()},
                                                   {"deferRender", nodes.boolean_schema()}}),
                                      {"projectId", "assetId", "expectedRevision", "edit"}),
        .body = patch_animation_scene_tool,
    });
    // `template` is a plain string in the schema, which therefore does not tell which names exist.
    tools.push_back({
        .name = "get_animation_template",
        .description = "Get a template and the exact shared parameter JSON Schema, including choreography and overlay "
                       "layers. Read before constructing edits.",
        .input_schema = object_schema(schema_node({{"template", nodes.string_schema()}}), {"template"}),
        .read_only = true,
        .body = get_animation_template_tool,
    });
    // The schema helper covers both ids, yet the body still tests asset_id, which the call holds
    // as an optional. The revision this tool returns is what patch_graphic wants as
    // expectedRevision.
    tools.push_back({
        .name = "get_graphic",
        .description =
            "Read an existing editable animation, current project revision, parameter schema and referring clips. Use "
            "before iterative effect changes.",
        .input_schema = project_and_asset_schema(nodes),
        .read_only = true,
        .body = get_graphic_tool,
    });
    // The counterpart of patch_animation_scene for template animations: it takes `patch` where
    // that one takes `edit`. With {motion:{stagger:0.4}} only stagger changes and the other motion
    // values stay, but a patch that holds an overlays array replaces the whole array, so the
    // layers to be kept must be sent again.
    tools.push_back({
        .name = "patch_graphic",
        .description =
            "Continue editing an existing animation. RFC7396 patch merges nested motion/layout/content and replaces "
            "arrays. E.g. {motion:{stagger:0.4,counterDuration:3},theme:tech,overlays:[...]}. Keeps assetId, clip "
            "placement and timing; renders a new immutable cache with undo. Never silently substitute example chart "
            "data. Supports typed additional text/badge/line/arrow/circle layers; Use deferRender=true for responsive "
            "editing; frames are prepared in the background or before export. Arbitrary JSX source execution is not "
            "supported.",
        .input_schema = object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                                   {"assetId", nodes.string_schema()},
                                                   {"expectedRevision", nodes.positive_integer_schema()},
                                                   {"patch", nodes.any_object_schema()},
                                                   {"duration", nodes.number_schema()},
                                                   {"deferRender", nodes.boolean_schema()}}),
                                      {"projectId", "assetId", "expectedRevision", "patch"}),
        .body = patch_graphic_tool,
    });
    // All four properties are required, matching what the body reads. The tool makes a still image
    // and adds no clip, so placing it on a track is a separate call.
    tools.push_back({
        .name = "create_graphic",
        .description =
            "Create transparent PNG title in asset bin. template: title, lower-third, emphasis. Add resulting image on "
            "upper video track, with fadeIn/fadeOut for animation.",
        .input_schema = object_schema(
            revised_project_properties(nodes, {{"template", nodes.string_schema()}, {"text", nodes.string_schema()}}),
            {"projectId", "expectedRevision", "template", "text"}),
        .body = create_graphic_tool,
    });
    // The schema asks only for positive integers; the range of 16 to 1024 is told to the caller in
    // the description. Unlike preview_animation_scene, it takes a template with `params` and does
    // not require a duration. Both image fields are set here as well, since this tool also returns
    // a PNG.
    tools.push_back({
        .name = "preview_graphic",
        .description =
            "Render an actual Remotion PNG frame without saving assets; width/height 16\u20131024, seconds chooses "
            "animation time. Include projectId when imageAssetId refers to project media. Returns data URL.",
        .input_schema = object_schema(schema_node({{"template", nodes.string_schema()},
                                                   {"params", nodes.any_object_schema()},
                                                   {"width", nodes.positive_integer_schema()},
                                                   {"height", nodes.positive_integer_schema()},
                                                   {"seconds", nodes.number_schema()},
                                                   {"duration", nodes.number_schema()},
                                                   {"projectId", nodes.uuid_schema()}}),
                                      {"template", "params", "width", "height"}),
        .read_only = true,
        .body = preview_graphic_tool,
        .mcp_content = McpContent::rendered_png,
        .cli = {.image_output = true},
    });
    // One tool serves both creation and full update, and assetId tells them apart. That is why
    // assetId, at, duration and insert are all optional in the schema: which of them matter
    // depends on the case. `params` is required even for an update, since this tool replaces the
    // parameters as a whole; a partial change belongs to patch_graphic.
    tools.push_back({
        .name = "save_graphic",
        .description =
            "Create or fully update an editable Remotion animation. On insertion specify at/duration, auto allocate "
            "upper MG lane. On editing specify assetId; preserves placement and timing. Rendering is local and "
            "cancellable through cancel_export. Read get_animation_template for content, data, motion and overlay "
            "schema. With deferRender=true, save validated parameters and a real poster immediately; desktop prepares "
            "frames in the background and export ensures this exact version is ready. insert=false creates only in My "
            "Assets. Omit deferRender to wait for frames. One undoable revision.",
        .input_schema = object_schema(revised_project_properties(nodes, {{"template", nodes.string_schema()},
                                                                         {"params", nodes.any_object_schema()},
                                                                         {"at", nodes.number_schema()},
                                                                         {"duration", nodes.number_schema()},
                                                                         {"deferRender", nodes.boolean_schema()},
                                                                         {"assetId", nodes.string_schema()},
                                                                         {"insert", nodes.boolean_schema()}}),
                                      {"projectId", "expectedRevision", "template", "params"}),
        .body = save_graphic_tool,
    });
    return tools;
}

}  // namespace vantrel::tools
