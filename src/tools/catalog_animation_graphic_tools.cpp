/*
 * Appends descriptors for the animation and graphic tools to a JSON catalog; no tool is run here.
 * Each entry joins a name, a description, an input schema and a read-only flag, with common leaf
 * schemas taken from the shared nodes. Two families stand side by side: scenes authored element by
 * element, and graphics made from templates. Since scene, edit, params and patch are typed only as
 * objects, the descriptions carry much of the contract, including which tool to call first to
 * learn the exact shape.
 */
#include "tools/catalog_groups.h"

namespace vantrel::tools {

// Adds to the end of catalog without looking at what it holds, so a second call would list every
// tool twice. The descriptions are runtime text that callers act on; rewording one can change how
// a tool gets used.
void append_animation_and_graphic_tools(Json& catalog, const SharedSchemaNodes& nodes) {
    catalog.push_back(tool_descriptor(
        "list_animation_templates",
        "List available Remotion MG templates by category, effect, editable fields and defaults. Sample chart values "
        "are demonstrations: supply actual evidence-based data for user videos.",
        no_arguments_schema(), ReadOnly::yes));
    // The scene tools below accept any object as scene or edit, so this call is where a caller
    // gets the real shape. It takes no arguments and can be called before a project exists.
    catalog.push_back(tool_descriptor(
        "get_animation_scene_schema",
        "Get the exact custom animation scene and edit schemas. Author your own text, counters, vectors, imported "
        "images/crops, charts, nested groups, clipping, gradients and per-element keyframes; no template selection "
        "needed. Coordinates are scene pixels; keyframe times are seconds. Defaults are transparent. Read before "
        "authoring.",
        no_arguments_schema(), ReadOnly::yes));
    // Marked read-only although it renders, because nothing is saved to the project. projectId is
    // left optional, so a scene without imported images can be previewed on its own; width, height
    // and duration must come with the call.
    catalog.push_back(tool_descriptor(
        "preview_animation_scene",
        "Render an actual PNG frame of an Agent-authored custom scene without saving project assets. Include "
        "projectId when the scene references imported images. Check entrance, reading hold and exit. Use verified "
        "chart data.",
        object_schema(schema_node({{"scene", nodes.any_object_schema()},
                                   {"width", nodes.positive_integer_schema()},
                                   {"height", nodes.positive_integer_schema()},
                                   {"seconds", nodes.number_schema()},
                                   {"duration", nodes.number_schema()},
                                   {"projectId", nodes.uuid_schema()}}),
                      {"scene", "width", "height", "duration"}),
        ReadOnly::yes));
    // The optional at decides the outcome: without it the asset is only created, while at = 12.5
    // also places it on the timeline at that point. The shared helper supplies the project and
    // revision properties that the required list names alongside scene and duration.
    catalog.push_back(tool_descriptor(
        "create_animation_scene",
        "Create an editable MG asset directly from a custom scene, without any template. Renders locally with undo. "
        "Omitting at creates only in My Assets; supplying at also inserts on an upper MG track. Preserve source "
        "audio. Poll/cancel render jobs with existing job tools. Use deferRender=true for responsive editing; frames "
        "are prepared in the background or before export. Read get_animation_scene_schema first.",
        object_schema(revised_project_properties(nodes, {{"scene", nodes.any_object_schema()},
                                                         {"duration", nodes.number_schema()},
                                                         {"deferRender", nodes.boolean_schema()},
                                                         {"at", nodes.number_schema()}}),
                      {"projectId", "expectedRevision", "scene", "duration"}),
        ReadOnly::no));
    // projectId and expectedRevision are spelled out here, not taken from
    // revised_project_properties, so a change to that helper does not reach this entry.
    // patch_graphic is written the same way. duration and deferRender are optional, so an edit can
    // be sent without them.
    catalog.push_back(tool_descriptor(
        "patch_animation_scene",
        "Continue editing an existing custom MG asset by stable element IDs. Read get_graphic first. edit contains "
        "optional scenePatch and operations: add(element,parentId?,index?), update(id,patch), remove(id). Nested "
        "object patches merge; arrays replace. Keeps assetId, untouched siblings, clip positions and trims, and "
        "renders a new immutable cache with undo. Use deferRender=true for responsive editing; frames are prepared "
        "in the background or before export. Read get_animation_scene_schema for exact schema.",
        object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                   {"assetId", nodes.string_schema()},
                                   {"expectedRevision", nodes.positive_integer_schema()},
                                   {"edit", nodes.any_object_schema()},
                                   {"duration", nodes.number_schema()},
                                   {"deferRender", nodes.boolean_schema()}}),
                      {"projectId", "assetId", "expectedRevision", "edit"}),
        ReadOnly::no));
    // Supplies the parameter schema for the template tools, whose params and patch are typed only
    // as objects. It is the template counterpart of get_animation_scene_schema.
    catalog.push_back(tool_descriptor(
        "get_animation_template",
        "Get a template and the exact shared parameter JSON Schema, including choreography and overlay layers. Read "
        "before constructing edits.",
        object_schema(schema_node({{"template", nodes.string_schema()}}), {"template"}), ReadOnly::yes));
    // The revision it returns is what a following patch call sends as expectedRevision, which is
    // why the patch descriptions build on reading first.
    catalog.push_back(tool_descriptor(
        "get_graphic",
        "Read an existing editable animation, current project revision, parameter schema and referring clips. Use "
        "before iterative effect changes.",
        project_and_asset_schema(nodes), ReadOnly::yes));
    // Under RFC 7396 a stored motion of {stagger:0.2, counterDuration:2} patched with
    // {motion:{stagger:0.4}} keeps counterDuration at 2. Arrays are not merged: patching overlays
    // [a, b] with [c] leaves [c], so a caller adding one layer must send the full list. A null
    // value removes its member.
    catalog.push_back(tool_descriptor(
        "patch_graphic",
        "Continue editing an existing animation. RFC7396 patch merges nested motion/layout/content and replaces "
        "arrays. E.g. {motion:{stagger:0.4,counterDuration:3},theme:tech,overlays:[...]}. Keeps assetId, clip "
        "placement and timing; renders a new immutable cache with undo. Never silently substitute example chart "
        "data. Supports typed additional text/badge/line/arrow/circle layers; Use deferRender=true for responsive "
        "editing; frames are prepared in the background or before export. Arbitrary JSX source execution is not "
        "supported.",
        object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                   {"assetId", nodes.string_schema()},
                                   {"expectedRevision", nodes.positive_integer_schema()},
                                   {"patch", nodes.any_object_schema()},
                                   {"duration", nodes.number_schema()},
                                   {"deferRender", nodes.boolean_schema()}}),
                      {"projectId", "assetId", "expectedRevision", "patch"}),
        ReadOnly::no));
    // The three template names stand only in the description, as the schema takes any string.
    // Adding a template therefore means changing this text too. The result goes to the asset bin,
    // and placing it on a track is a separate edit.
    catalog.push_back(tool_descriptor(
        "create_graphic",
        "Create transparent PNG title in asset bin. template: title, lower-third, emphasis. Add resulting image on "
        "upper video track, with fadeIn/fadeOut for animation.",
        object_schema(
            revised_project_properties(nodes, {{"template", nodes.string_schema()}, {"text", nodes.string_schema()}}),
            {"projectId", "expectedRevision", "template", "text"}),
        ReadOnly::no));
    // The schema asks only for positive integers, so the 16 to 1024 range reaches the caller
    // through the description. seconds and duration are optional, and projectId matters only when
    // the parameters refer to project media.
    catalog.push_back(tool_descriptor(
        "preview_graphic",
        "Render an actual Remotion PNG frame without saving assets; width/height 16\u20131024, seconds chooses "
        "animation time. Include projectId when imageAssetId refers to project media. Returns data URL.",
        object_schema(schema_node({{"template", nodes.string_schema()},
                                   {"params", nodes.any_object_schema()},
                                   {"width", nodes.positive_integer_schema()},
                                   {"height", nodes.positive_integer_schema()},
                                   {"seconds", nodes.number_schema()},
                                   {"duration", nodes.number_schema()},
                                   {"projectId", nodes.uuid_schema()}}),
                      {"template", "params", "width", "height"}),
        ReadOnly::yes));
    // One tool covers creating and updating, and assetId tells them apart: with it the existing
    // asset is rewritten and keeps its placement, without it a new one is made. insert=false stops
    // a new asset from being put on the timeline. None of these can be required in the schema,
    // because each belongs to just one of the uses.
    catalog.push_back(tool_descriptor(
        "save_graphic",
        "Create or fully update an editable Remotion animation. On insertion specify at/duration, auto allocate "
        "upper MG lane. On editing specify assetId; preserves placement and timing. Rendering is local and "
        "cancellable through cancel_export. Read get_animation_template for content, data, motion and overlay "
        "schema. With deferRender=true, save validated parameters and a real poster immediately; desktop prepares "
        "frames in the background and export ensures this exact version is ready. insert=false creates only in My "
        "Assets. Omit deferRender to wait for frames. One undoable revision.",
        object_schema(revised_project_properties(nodes, {{"template", nodes.string_schema()},
                                                         {"params", nodes.any_object_schema()},
                                                         {"at", nodes.number_schema()},
                                                         {"duration", nodes.number_schema()},
                                                         {"deferRender", nodes.boolean_schema()},
                                                         {"assetId", nodes.string_schema()},
                                                         {"insert", nodes.boolean_schema()}}),
                      {"projectId", "expectedRevision", "template", "params"}),
        ReadOnly::no));
}

}  // namespace vantrel::tools
