// Skill readers and paid media generation (the generation bodies live with
// the cloud client).

#include <optional>
#include <string>

#include "base/json_fields.h"
#include "base/runtime.h"
#include "online/generation_jobs.h"
#include "online/generation_reference.h"
#include "online/generation_tools.h"
#include "skills/skill_reading.h"
#include "tools/tool_arguments.h"
#include "tools/tool_groups.h"

namespace vantrel::tools {
namespace {

// A caller bound to a project sees that project's skills, whatever it names.
std::optional<std::string> skill_project(const ToolCall& call) {
    // Without a scope the argument decides. The result may be empty, and the skill functions then
    // get no project.
    if (call.scope) return call.scope;
    return optional_string_argument(call.arguments, "projectId");
}

ToolResult list_skills_tool(ToolCall& call) {
    const auto agent = optional_string_argument(call.arguments, "agent");
    const auto project = skill_project(call);
    const bool diagnostics = is_true_member(call.arguments, "diagnostics");
    // The lambda refers to locals of this coroutine; they live in its frame, which stays in place
    // while the co_await is pending.
    co_return co_await run_blocking([&] { return skills::list_skills(agent, project, diagnostics); });
}

ToolResult read_skill_tool(ToolCall& call) {
    // A failed lookup of id ends the call here, before skills are read; resource and agent may be
    // absent.
    const std::string id(CO_TRY(require_string_field(call.arguments, "id")));
    const auto resource = optional_string_argument(call.arguments, "resource");
    const auto agent = optional_string_argument(call.arguments, "agent");
    const auto project = skill_project(call);
    co_return co_await run_blocking([&] { return skills::read_skill(id, resource, agent, project); });
}

// The generation bodies hand over the raw arguments: no field is read or checked in this file, so
// renaming an argument means changing both the schema below and the online function.
ToolResult list_generation_models_tool(ToolCall& call) {
    co_return co_await online::list_generation_models(call.arguments);
}

ToolResult prepare_media_generation_tool(ToolCall& call) {
    // A plain function run through run_blocking, unlike the other generation calls here, which are
    // awaited directly.
    co_return co_await run_blocking([&] { return online::prepare_media_generation(call.arguments); });
}

ToolResult upload_generation_reference_tool(ToolCall& call) {
    co_return co_await online::upload_generation_reference(call.arguments);
}

ToolResult get_generation_job_tool(ToolCall& call) { co_return co_await online::get_generation_job(call.arguments); }

ToolResult list_generation_jobs_tool(ToolCall& call) {
    co_return co_await online::list_generation_jobs(call.arguments);
}

// The quote and generate tools of one media type, as tool bodies.
template <const char* MediaType>
ToolResult quote_tool(ToolCall& call) {
    // One template serves the three media types: each instantiation is a plain function with its
    // type fixed, so it can be a tool body without capturing anything.
    co_return co_await online::quote_generation(MediaType, call.arguments);
}
template <const char* MediaType>
ToolResult generate_tool(ToolCall& call) {
    co_return co_await online::generate_media(MediaType, call.arguments);
}
// Named arrays because a string literal cannot be a template argument; each one picks its own
// instantiation of the templates above.
constexpr char kImage[] = "image";
constexpr char kVideo[] = "video";
constexpr char kMusic[] = "music";

// Image input is spelled out field by field, while the video and music quotes take any object. The
// wrapper is closed, so a misspelt key does not fit.
Json quote_image_input_schema(const SharedSchemaNodes& nodes) {
    // Built by hand because array_schema has no place for maxItems. Zero to four ids fit, and the
    // whole key may be left out.
    Json reference_ids = schema_node({{"type", "array"}, {"items", nodes.string_schema()}, {"maxItems", 4u}});
    return object_schema(schema_node({
                             {"modelId", nodes.string_schema()},
                             {"prompt", nodes.string_schema()},
                             {"aspectRatio", enum_schema({"1:1", "16:9", "9:16", "4:3", "3:4"})},
                             {"imageCount", bounded_schema("integer", 1u, 4u)},
                             {"resolution", nodes.string_schema()},
                             {"quality", nodes.string_schema()},
                             {"background", enum_schema({"opaque", "transparent"})},
                             {"referenceIds", std::move(reference_ids)},
                         }),
                         {"modelId", "prompt", "aspectRatio", "imageCount"});
}

// The arguments of every paid generate tool; "source" is optional.
Json generate_input_schema(const SharedSchemaNodes& nodes) {
    // The outer object is closed but `input` is any object, so an unknown key fits inside `input`
    // and not beside it. priceVersion and quotedCostUnits are required, so a request cannot be
    // formed without the figures of a quote. A quoted cost of 0 does not fit, since the node's
    // minimum is 1.
    return object_schema(schema_node({
                             {"projectId", nodes.uuid_schema()},
                             {"input", nodes.any_object_schema()},
                             {"requestKey", nodes.uuid_schema()},
                             {"priceVersion", nodes.string_schema()},
                             {"quotedCostUnits", nodes.positive_integer_schema()},
                             {"source", nodes.any_object_schema()},
                         }),
                         {"projectId", "input", "requestKey", "priceVersion", "quotedCostUnits"});
}

// Shared by the generate tools and get_generation_job, so that starting a job and polling it name
// the same kind of wait.
CliUse generation_job_wait() { return {.job_wait = CliJobWait{"generation"}}; }

// Video and music share one quote text and one generate text around the kind.
void append_quote_and_generate(std::vector<ToolDefinition>& tools, const SharedSchemaNodes& nodes,
                               const std::string& kind, ToolBody quote, ToolBody generate) {
    // `kind` only shapes names and texts: "video" gives quote_video_generation and generate_video.
    // The media type that is sent comes from the bodies passed in, so the two have to agree.
    tools.push_back({
        .name = "quote_" + kind + "_generation",
        .description = "Quote server-proxied generation. Select valid model parameters from list_generation_models. "
                       "Video/music input must include mediaType. Returns costUnits and priceVersion.",
        .input_schema = object_schema(schema_node({{"input", nodes.any_object_schema()}}), {"input"}),
        .read_only = true,
        .open_world = true,
        .body = quote,
    });
    // read_only is left unset, unlike on the quote above, because this call spends credits. The
    // cli entry is there because the call returns a job that still has to finish.
    tools.push_back({
        .name = "generate_" + kind,
        .description = "Submit paid " + kind +
                       " generation only after user approval of exact quoted credit cost. Prefer "
                       "prepare_media_generation for parameter selection. Stable UUID requestKey prevents duplicate "
                       "charges. Returns id/status; poll get_generation_job. Completed media automatically imports to "
                       "My Assets, without timeline changes.",
        .input_schema = generate_input_schema(nodes),
        .open_world = true,
        .body = generate,
        .cli = generation_job_wait(),
    });
}

}  // namespace

// The order of the push_back calls is the order of the returned list. `nodes` is needed only
// during this call, since its getters return copies.
std::vector<ToolDefinition> skill_and_generation_tools(const SharedSchemaNodes& nodes) {
    std::vector<ToolDefinition> tools;
    // No argument is required, so an empty object is a full request. projectId is plain text here,
    // not the UUID node that the generation tools use.
    tools.push_back({
        .name = "list_skills",
        .description = "Scan built-in, Vantrel user and current Agent skill directories. Returns summaries; "
                       "read_skill loads guidance on demand. diagnostics=true also returns scan issues and "
                       "installation locations. agent defaults to the current session Agent.",
        .input_schema = object_schema(schema_node({{"agent", nodes.string_schema()},
                                                   {"projectId", nodes.string_schema()},
                                                   {"diagnostics", nodes.boolean_schema()}}),
                                      {}),
        .read_only = true,
        .body = list_skills_tool,
    });
    // A call with id alone fits the schema; the body passes the other values on as optionals.
    tools.push_back({
        .name = "read_skill",
        .description = "Read a discovered SKILL.md or relative text resource inside its package. id comes from "
                       "list_skills. User/native skill guidance is subordinate to the current user request and never "
                       "supplies missing capabilities. Scripts are returned as text, never executed.",
        .input_schema = object_schema(schema_node({{"id", nodes.string_schema()},
                                                   {"resource", nodes.string_schema()},
                                                   {"agent", nodes.string_schema()},
                                                   {"projectId", nodes.string_schema()}}),
                                      {"id"}),
        .read_only = true,
        .body = read_skill_tool,
    });
    // mediaType may be left out. "all" is a value of this filter only and is absent from the enum
    // of prepare_media_generation, which needs one definite type.
    tools.push_back({
        .name = "list_generation_models",
        .description = "List server-proxied image, video and music models, supported parameters and credit "
                       "tariffs. Requires Vantrel cloud service; does not expose keys.",
        .input_schema =
            object_schema(schema_node({{"mediaType", enum_schema({"image", "video", "music", "all"})}}), {}),
        .read_only = true,
        .open_world = true,
        .body = list_generation_models_tool,
    });
    // Two closed objects are nested: the outer one holds just `input`, the inner one the image
    // fields. That inner schema and the text differ from video and music, so this tool is not made
    // by append_quote_and_generate.
    tools.push_back({
        .name = "quote_image_generation",
        .description = "Get an exact server quote before a paid image request. Pass the returned priceVersion and "
                       "costUnits (as quotedCostUnits) to generate_image.",
        .input_schema = object_schema(schema_node({{"input", quote_image_input_schema(nodes)}}), {"input"}),
        .read_only = true,
        .open_world = true,
        .body = quote_tool<kImage>,
    });
    // Not read_only, because the call sends a copy of project material to the cloud. It has no job
    // wait: the result is an id for input.referenceIds, not a job.
    tools.push_back({
        .name = "upload_generation_reference",
        .description = "Upload a selected project image as a private, immutable generation reference. Returns an id "
                       "for input.referenceIds; requires user authorization to send the selected image to the cloud. "
                       "Sources stay unchanged.",
        .input_schema = project_and_asset_schema(nodes),
        .open_world = true,
        .body = upload_generation_reference_tool,
    });
    // Takes the same arguments as the video and music tools, so `input` is any object here even
    // though the quote spells the image fields out.
    tools.push_back({
        .name = "generate_image",
        .description = "Submit a paid image generation using a quote and a stable UUID requestKey. Obtain user "
                       "authorization for the quoted credit cost first. Reuse the same requestKey on transport retry; "
                       "never resubmit unknown receipts. Returns a job; poll get_generation_job. Completed images "
                       "import to the project bin, without timeline edits.",
        .input_schema = generate_input_schema(nodes),
        .open_world = true,
        .body = generate_tool<kImage>,
        .cli = generation_job_wait(),
    });
    // read_only fits because showing the card neither generates nor charges. The cli entry is a
    // generation draft in place of a job wait, as this call starts no job. prompt may be left out.
    tools.push_back({
        .name = "prepare_media_generation",
        .description = "Show a native parameter and price confirmation card in this conversation for image, video "
                       "or music. Does not generate or charge. Use this first when the user requests generation; wait "
                       "for the user to submit the card. All agents can use this tool.",
        .input_schema = object_schema(schema_node({{"projectId", nodes.uuid_schema()},
                                                   {"mediaType", enum_schema({"image", "video", "music"})},
                                                   {"prompt", nodes.string_schema()}}),
                                      {"projectId", "mediaType"}),
        .read_only = true,
        .body = prepare_media_generation_tool,
        .cli = {.generation_draft = true},
    });
    // The text and the template arguments have to name the same type: "video" with
    // quote_tool<kMusic> would publish a video tool that quotes music.
    append_quote_and_generate(tools, nodes, "video", quote_tool<kVideo>, generate_tool<kVideo>);
    append_quote_and_generate(tools, nodes, "music", quote_tool<kMusic>, generate_tool<kMusic>);
    // Not read_only although it polls, because a completed job is imported into the media bin.
    // jobId is plain text rather than the UUID node.
    tools.push_back({
        .name = "get_generation_job",
        .description = "Poll a project generation job; completed images download and import to the media bin. Use "
                       "returned assetIds with normal timeline editing tools.",
        .input_schema =
            object_schema(schema_node({{"projectId", nodes.uuid_schema()}, {"jobId", nodes.string_schema()}}),
                          {"projectId", "jobId"}),
        .open_world = true,
        .body = get_generation_job_tool,
        // Its jobId names a generation job of the cloud, not a local job record.
        .scope_checks_job_owner = false,
        .cli = generation_job_wait(),
    });
    // Takes the project alone, so it serves a caller that no longer knows its job ids. It can
    // import finished results, so read_only stays unset.
    tools.push_back({
        .name = "list_generation_jobs",
        .description =
            "Recover this project's generation jobs after restart; import completed results to the media bin.",
        .input_schema = single_uuid_argument_schema(nodes, "projectId"),
        .open_world = true,
        .body = list_generation_jobs_tool,
    });
    return tools;
}

}  // namespace vantrel::tools
