/*
 * Builds the catalogue entries for story plans, silence suggestions and video export. A plan is
 * first resolved with the check tool and then applied, and both take the same schema, so one plan
 * object can go through both calls unchanged. Export runs as a job: it is started once, then
 * polled or cancelled by jobId. The job tools also cover transcription jobs, so their wording
 * matters beyond this group.
 */
#include "tools/catalog_groups.h"

namespace vantrel::tools {
namespace {

// Neither the plan nor its sections close their members: extra keys pass.
Json story_plan_input_schema(const SharedSchemaNodes& nodes) {
    // Both ends of a section are strings, not numbers, because a section points at transcript IDs
    // that are resolved into source ranges later. The reason is required, so a section sent
    // without an explanation does not fit.
    Json section = open_object_schema(schema_node({{"from", nodes.string_schema()},
                                                   {"to", nodes.string_schema()},
                                                   {"label", nodes.string_schema()},
                                                   {"reason", nodes.string_schema()}}),
                                      {"from", "to", "label", "reason"});
    // The project and its revision sit inside the plan rather than beside it, so the plan carries
    // what it was written against. The title and removed fields are optional; summary and sections
    // are not.
    return open_object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                           {"expectedRevision", nodes.positive_integer_schema()},
                                           {"transcriptId", nodes.string_schema()},
                                           {"title", nodes.string_schema()},
                                           {"summary", nodes.string_schema()},
                                           {"sections", array_schema(std::move(section))},
                                           {"removed", array_schema(nodes.any_object_schema())}}),
                              {"projectId", "expectedRevision", "transcriptId", "sections", "summary"});
}

}  // namespace

void append_story_plan_and_export_tools(Json& catalog, const SharedSchemaNodes& nodes) {
    // Built once and copied into two descriptors, which keeps the checked and the applied plan
    // from drifting apart.
    const Json plan = story_plan_input_schema(nodes);

    catalog.push_back(tool_descriptor(
        "check_story_plan",
        "Resolve transcript IDs into source ranges without editing. Legacy single-source projects only; include "
        "reasons for every retained section.",
        object_schema(schema_node({{"plan", plan}}), {"plan"}), ReadOnly::yes));
    // The arguments match check_story_plan exactly; the difference a client sees is ReadOnly::no,
    // since this call edits the project.
    catalog.push_back(tool_descriptor(
        "apply_story_plan",
        "Validate and apply narrative plan with revision check and undo; records reasons in project history.",
        object_schema(schema_node({{"plan", plan}}), {"plan"}), ReadOnly::no));
    catalog.push_back(tool_descriptor(
        "suggest_silence_cuts",
        "Suggest source ranges using local silence detection; does not apply. Legacy single-source only.",
        single_uuid_argument_schema(nodes, "projectId"), ReadOnly::yes));
    // The path is typed as a plain string, so the rules that it be absolute and new reach the
    // caller through the description alone.
    catalog.push_back(tool_descriptor(
        "start_export",
        "Render timeline+captions+graphics to NEW absolute MP4 path. No overwrite. Async; poll get_export and keep "
        "MCP host alive.",
        object_schema(schema_node({{"projectId", nodes.uuid_schema()}, {"outputPath", nodes.string_schema()}}),
                      {"projectId", "outputPath"}),
        ReadOnly::no));
    // Also the polling target named by transcribe_asset, so renaming this tool means changing that
    // description too.
    catalog.push_back(tool_descriptor("get_export", "Get export/transcription job status, progress and error.",
                                      single_uuid_argument_schema(nodes, "jobId"), ReadOnly::yes));
    catalog.push_back(tool_descriptor("cancel_export", "Cancel export/transcription job.",
                                      single_uuid_argument_schema(nodes, "jobId"), ReadOnly::no));
}

}  // namespace vantrel::tools
