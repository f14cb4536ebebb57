/*
 * Runs the argument validator over a table of schemas and arguments and compares the exact
 * message, or its absence, for each row. A row either names a catalogue tool, whose descriptor
 * supplies the schema, or brings a small schema of its own for keywords in unusual shapes. Helpers
 * assemble the arguments as text around a valid core, so that a row shows just the part it is
 * about; the loop parses the text and validates it. Two shorter tests cover the cause attached to
 * a UUID fault and the protocol versions that support output schemas.
 */
#include "tools/tool_argument_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/output_schema_support.h"
#include "tools/tool_catalog.h"

namespace vantrel::tools {
namespace {

// A well-formed id, so that rows about other members do not fail on projectId. The UUID rows spell
// this same id without hyphens, in braces and as a URN.
constexpr const char* kProject = "6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b";

// Malformed text in a row is caught here at MUST and is not mistaken for a validation fault.
Json parse(std::string_view text) { return MUST(parse_json(text)); }

// Takes the members as JSON text without the outer braces or a leading comma; an empty text gives
// an object with projectId alone. Keeping text instead of a Json value preserves spellings such as
// 3.0 and 1e2, and the order of the members, both of which affect the message. projectId always
// comes first.
std::string with_project(std::string_view members) {
    std::string text = std::string(R"({"projectId":")") + kProject + "\"";
    if (!members.empty()) text += "," + std::string(members);
    return text + "}";
}

// Starts from a cover that passes the schema and changes only what the patch names, so a message
// can be traced to the patch. With {"fontSize":23} the other members stay valid and the fault is
// "input.cover.fontSize must be >= 24".
std::string set_cover_with(std::string_view cover_patch) {
    Json cover = parse(R"({"width":1080,"height":1920,"title":"T","subtitle":"S","template":"bold",)"
                       R"("position":"top","fontSize":96,"color":"#ffffff","shade":0.3,"zoom":1,"offsetX":0,)"
                       R"("offsetY":0,"background":null})");
    const Json patch = parse(cover_patch);
    // Assignment replaces a member whole and does not merge: the null background becomes the given
    // object. A key that the base lacks, such as rotation, is added.
    for (const auto& [key, value] : patch.items()) cover[key] = value;
    return with_project(R"("expectedRevision":3,"cover":)" + to_compact_json(cover));
}

// The given track is the only one, which is why faults in it are reported under
// input.timeline.tracks[0]. The empty clips array is accepted, as the row with a valid video track
// shows.
std::string set_timeline_with_track(std::string_view track) {
    return with_project(R"("expectedRevision":1,"reason":"cut","timeline":{"width":1920,"height":1080,"fps":30,)"
                        R"("tracks":[)" +
                        std::string(track) + R"(],"clips":[]})");
}

// The members must not be empty, because the comma before them is already written and would be
// left trailing.
std::string search_with(std::string_view members) {
    return with_project(R"("query":"sea","kind":"video",)" + std::string(members));
}

// Builds arrays around a length limit: five providers pass and six are too many. The element is
// JSON text, so a string needs its own quotes. A count of 0 gives an empty array.
std::string repeated(std::string_view element, int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::string(element);
    return text + "]";
}

// One row of the table. Exactly one of tool and schema is meant to be filled; if both were, the
// loop would take the tool. Validation stops at the first fault, so one message is enough even
// where the arguments hold several.
struct Case {
    std::string tool;    // a catalogue tool whose inputSchema applies, or empty
    std::string schema;  // else this schema
    std::string arguments;
    std::string expected;  // the message, or empty when the arguments pass
};

// The rows also fix the order of checks. In each object, missing required members are reported
// first; then the members are taken in stored order, and each is either refused as unknown or
// checked against its own schema. So check_story_plan with a valid projectId written before the
// plan reports the unknown projectId, while with the plan written first it reports what the plan
// lacks.
TEST(ToolArgumentValidation, ChecksArgumentsAgainstSchemas) {
    // The same id as kProject in capitals, used bare and in braces to show that case does not
    // matter.
    const std::string uuid_upper = "6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B";
    // Types go by how a number was parsed, not by its value: 3.0 and 1e2 are no integers, while
    // 18446744073709551615 is one although it exceeds a signed 64-bit range. Likewise the constant
    // 1 does not equal 1.0. A keyword of the wrong shape is ignored, as with a type given as an
    // array, an enum given as a string, or a maxItems of 8.0 or -1. An empty enum or anyOf array
    // has the right shape, so it applies and refuses every value. An unknown type name such as
    // "float" also refuses.
    const std::vector<Case> cases = {
        // Required members come before the members themselves.
        {"get_project", "", "{}", "Missing required parameter: input.projectId"},
        {"get_project", "", R"({"assetid":"a"})", "Missing required parameter: input.projectId"},
        {"get_project", "", with_project(R"("zeta":1,"alpha":2)"), "Unknown parameter: input.zeta"},
        {"inspect_frame", "", with_project(R"("seconds":1,"assetid":"a")"), "Unknown parameter: input.assetid"},
        {"list_projects", "", with_project(""), "Unknown parameter: input.projectId"},
        {"doctor", "", "{}", ""},
        {"list_skills", "", R"({"projectId":"not-a-uuid"})", ""},
        {"inspect_frame", "", with_project(R"("seconds":1.5)"), ""},
        // A null member is present, then checked against its node.
        {"create_project", "", R"({"name":null})", "input.name must be string"},
        {"get_project", "", R"({"projectId":null})", "input.projectId must be string"},
        // Types.
        {"rename_project", "", with_project(R"("expectedRevision":1.5,"name":"n")"),
         "input.expectedRevision must be integer"},
        {"rename_project", "", with_project(R"("expectedRevision":3.0,"name":"n")"),
         "input.expectedRevision must be integer"},
        {"rename_project", "", with_project(R"("expectedRevision":1e2,"name":"n")"),
         "input.expectedRevision must be integer"},
        {"rename_project", "", with_project(R"("expectedRevision":"3","name":"n")"),
         "input.expectedRevision must be integer"},
        {"get_transcript", "", with_project(R"("words":"true")"), "input.words must be boolean"},
        {"ingest_transcript", "", with_project(R"("assetId":"a","transcript":[])"), "input.transcript must be object"},
        {"ingest_transcript", "", with_project(R"("assetId":"a","transcript":{})"), ""},
        {"split_clip", "", with_project(R"("expectedRevision":1,"clipId":"c","at":"1")"), "input.at must be number"},
        {"import_assets", "", with_project(R"("expectedRevision":1,"paths":"a")"), "input.paths must be array"},
        {"import_assets", "", with_project(R"("expectedRevision":1,"paths":["a","b",3])"),
         "input.paths[2] must be string"},
        {"import_assets", "", with_project(R"("expectedRevision":1,"paths":[])"), ""},
        {"", R"({"type":"integer"})", "18446744073709551615", ""},
        {"", R"({"type":"integer"})", "-3", ""},
        {"", R"({"type":"null"})", "0", "input must be null"},
        {"", R"({"type":"float"})", "1.0", "input must be float"},
        {"", R"({"type":["string","null"]})", "1", ""},
        // Bounds, inclusive, printed as the shortest decimal.
        {"rename_project", "", with_project(R"("expectedRevision":0,"name":"n")"),
         "input.expectedRevision must be >= 1"},
        {"rename_project", "", with_project(R"("expectedRevision":-1,"name":"n")"),
         "input.expectedRevision must be >= 1"},
        {"", R"({"properties":{"fontSize":{"minimum":24}}})", R"({"fontSize":23.5})", "input.fontSize must be >= 24"},
        {"", R"({"properties":{"fontSize":{"minimum":24}}})", R"({"fontSize":24})", ""},
        {"set_cover", "", set_cover_with(R"({"fontSize":23})"), "input.cover.fontSize must be >= 24"},
        {"set_cover", "", set_cover_with(R"({"fontSize":24.5})"), "input.cover.fontSize must be integer"},
        {"set_cover", "", set_cover_with(R"({"shade":0.86})"), "input.cover.shade must be <= 0.85"},
        {"set_cover", "", set_cover_with(R"({"rotation":-181})"), "input.cover.rotation must be >= -180"},
        {"set_cover", "", set_cover_with(R"({"letterSpacing":-0.3})"), "input.cover.letterSpacing must be >= -0.2"},
        {"set_cover", "", set_cover_with(R"({"width":2561})"), "input.cover.width must be <= 2560"},
        {"set_cover", "", set_cover_with(R"({"width":319})"), "input.cover.width must be >= 320"},
        {"set_cover", "", set_cover_with(R"({"width":320,"height":2560})"), ""},
        {"search_online_assets", "", search_with(R"("page":1001)"), "input.page must be <= 1000"},
        {"search_online_assets", "", search_with(R"("page":2.5)"), "input.page must be integer"},
        {"search_online_assets", "", search_with(R"("limitPerProvider":2)"), "input.limitPerProvider must be >= 3"},
        {"search_online_assets", "", search_with(R"("minDuration":90000)"), "input.minDuration must be <= 86400"},
        {"search_online_assets", "", search_with(R"("minDuration":10.5,"page":1000,"limitPerProvider":20)"), ""},
        // The four UUID forms, in either case.
        {"get_project", "", with_project(""), ""},
        {"get_project", "", R"({"projectId":")" + uuid_upper + "\"}", ""},
        {"get_project", "", R"({"projectId":"6f1c2a8e3b4d4e5f8a9b0c1d2e3f4a5b"})", ""},
        {"get_project", "", R"({"projectId":"{)" + uuid_upper + "}\"}", ""},
        {"get_project", "", R"({"projectId":"urn:uuid:6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b"})", ""},
        {"get_project", "", R"({"projectId":""})", "input.projectId must be a UUID"},
        {"get_project", "", R"({"projectId":"6f1c2a8e3b4d4e5f8a9b0c1d2e3f4a5"})", "input.projectId must be a UUID"},
        {"get_project", "", R"({"projectId":"6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5g"})",
         "input.projectId must be a UUID"},
        {"get_export", "", R"({"jobId":"{6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b"})", "input.jobId must be a UUID"},
        {"get_export", "", R"({"jobId":7})", "input.jobId must be string"},
        // Enumerations and constants compare kind and bytes.
        {"list_generation_models", "", R"({"mediaType":"photo"})",
         R"(input.mediaType must be one of ["image","video","music","all"])"},
        {"list_generation_models", "", R"({"mediaType":1})",
         R"(input.mediaType must be one of ["image","video","music","all"])"},
        {"prepare_media_generation", "", with_project(R"("mediaType":"all")"),
         R"(input.mediaType must be one of ["image","video","music"])"},
        {"set_timeline", "",
         set_timeline_with_track(R"({"id":"v1","name":"V1","kind":"video","enabled":true,"muted":false})"), ""},
        {"set_timeline", "",
         set_timeline_with_track(R"({"id":"t1","name":"T","kind":"text","enabled":true,"muted":false})"),
         R"(input.timeline.tracks[0].kind must be one of ["video","audio"])"},
        {"set_cover", "", set_cover_with(R"({"position":"left"})"),
         R"(input.cover.position must be one of ["top","center","bottom"])"},
        {"", R"({"const":"frame"})", R"("Frame")", R"(input must equal "frame")"},
        {"", R"({"const":1})", "1.0", "input must equal 1"},
        {"", R"({"const":null})", "0", "input must equal null"},
        {"", R"({"const":null})", "null", ""},
        {"", R"({"enum":[]})", "1", "input must be one of []"},
        {"", R"({"enum":"a"})", "1", ""},
        // anyOf: the node's path only, and the first fitting branch settles it.
        {"set_cover", "", set_cover_with(R"({"background":{"kind":"builtin","id":"travel"}})"), ""},
        {"set_cover", "", set_cover_with(R"({"background":{"kind":"builtin","id":"beach"}})"),
         "input.cover.background matches no allowed schema"},
        {"set_cover", "",
         set_cover_with(R"({"background":{"kind":"frame","id":")" + std::string(kProject) +
                        R"(","seconds":2,"revision":0}})"),
         "input.cover.background matches no allowed schema"},
        {"set_cover", "", set_cover_with(R"({"background":{"kind":"asset","assetId":"x","extra":1}})"), ""},
        {"set_cover", "", set_cover_with(R"({"background":{"kind":"library","templateId":"x"}})"),
         "input.cover.background matches no allowed schema"},
        {"", R"({"anyOf":[]})", "null", "input matches no allowed schema"},
        {"", R"({"anyOf":[{"type":"string"}],"type":"integer"})", R"("x")", ""},
        {"", R"({"anyOf":{"type":"string"},"type":"integer"})", "1", ""},
        // maxItems is checked before any element.
        {"set_cover", "", set_cover_with(R"({"decorations":)" + repeated("{}", 9) + "}"),
         "input.cover.decorations has too many items"},
        {"set_cover", "",
         set_cover_with(
             R"({"decorations":[{"id":"d","kind":"moon","x":0,"y":0,"width":0.5,"rotation":0,"visible":true}]})"),
         R"(input.cover.decorations[0].kind must be one of ["sun","underline"])"},
        {"search_online_assets", "", search_with(R"("providers":)" + repeated(R"("pexels")", 6)),
         "input.providers has too many items"},
        {"search_online_assets", "", search_with(R"("providers":)" + repeated(R"("pexels")", 5)), ""},
        {"search_online_assets", "", search_with(R"("providers":["getty"])"),
         R"(input.providers[0] must be one of ["openverse","pexels","pixabay","unsplash","freesound"])"},
        {"export_cover_group", "", with_project(R"("outputDirectory":"/o","sizes":)" + repeated(R"("1:1")", 9)),
         "input.sizes has too many items"},
        {"", R"({"maxItems":8.0})", repeated("0", 9), ""},
        {"", R"({"maxItems":-1})", "[0]", ""},
        {"quote_image_generation", "",
         R"({"input":{"modelId":"m","prompt":"p","aspectRatio":"1:1","imageCount":1,"referenceIds":["a","b","c","d","e"]}})",
         "input.input.referenceIds has too many items"},
        {"quote_image_generation", "", R"({"input":{"modelId":"m","prompt":"p","aspectRatio":"1:1","imageCount":5}})",
         "input.input.imageCount must be <= 4"},
        {"quote_image_generation", "",
         R"({"input":{"modelId":"m","prompt":"p","aspectRatio":"1:1","imageCount":1,"seed":7}})",
         "Unknown parameter: input.input.seed"},
        // Nested objects: closed ones refuse unknown members, open ones do not.
        {"set_cover_group", "",
         with_project(R"("expectedRevision":1,"group":{"activeSize":"1:1","variants":{},"primarySize":"1:1"})"),
         "Unknown parameter: input.group.primarySize"},
        {"set_cover_group", "",
         with_project(R"("expectedRevision":1,"group":{"activeSize":"1:1","variants":{"1:1":{"width":1}}})"), ""},
        {"set_cover", "", set_cover_with(R"({"subtitleStyle":{}})"),
         "Missing required parameter: input.cover.subtitleStyle.fontFamily"},
        {"set_cover", "", set_cover_with(R"({"primarySize":"1:1"})"), ""},
        // Members are checked in their stored order.
        {"check_story_plan", "", with_project(R"("plan":{"expectedRevision":1,"transcriptId":"t","sections":[]})"),
         "Unknown parameter: input.projectId"},
        {"check_story_plan", "", R"({"plan":{"expectedRevision":1,"transcriptId":"t","sections":[]},"projectId":7})",
         "Missing required parameter: input.plan.projectId"},
        {"check_story_plan", "",
         R"({"plan":{"projectId":")" + std::string(kProject) +
             R"(","expectedRevision":1,"transcriptId":"t","sections":[]}})",
         "Missing required parameter: input.plan.summary"},
        {"check_story_plan", "",
         R"({"plan":{"projectId":")" + std::string(kProject) +
             R"(","expectedRevision":1,"transcriptId":"t","summary":"s","notes":1,)"
             R"("sections":[{"from":1.5,"to":"w2","label":"l","reason":"r"}]}})",
         "input.plan.sections[0].from must be string"},
        // Paths take member names as they stand; non-object schemas admit all.
        {"", R"({"properties":{"a.b":{"type":"string"}}})", R"({"a.b":1})", "input.a.b must be string"},
        {"", R"({"properties":{"x":{"items":{"type":"string"}}}})", R"({"x":["a","b",{}]})",
         "input.x[2] must be string"},
        {"", "null", R"({"any":1})", ""},
        {"", "true", "[1]", ""},
        {"", R"("string")", "1", ""},
    };
    // When anyOf is an array it decides alone: "x" fits the string branch and passes despite the
    // sibling type integer. Its failure message names the node but not the fault inside a branch,
    // so a background with revision 0 and one with an unknown id read alike.
    for (const Case& c : cases) {
        // The lookup result is dereferenced directly, so a tool named in a row has to be in the
        // catalogue.
        const Json schema = c.tool.empty() ? parse(c.schema) : (*find_tool_descriptor(c.tool))["inputSchema"];
        // The last argument is the root of the reported path. Members add a dot and their name,
        // elements their index from 0, as in input.paths[2]. quote_image_generation has a member
        // that is itself called input, hence messages starting with input.input.
        const auto result = validate_tool_arguments(parse(c.arguments), schema, "input");
        // Success is turned into the empty string, so a single comparison covers both the passing
        // and the failing rows.
        const std::string actual = result.ok() ? "" : result.error().message();
        // An expectation rather than an assertion, so the rows after a failing one still run. The
        // schema or tool and the arguments are printed because the rows have no names.
        EXPECT_EQ(actual, c.expected) << (c.tool.empty() ? c.schema : c.tool) << " with " << c.arguments;
    }
}

// A UUID fault keeps the parser's error as its cause, while a wrong type is found by the validator
// itself and has no cause to pass on.
TEST(ToolArgumentValidation, OnlyTheUuidFaultCarriesTheParserCause) {
    const Json schema = parse(R"({"type":"object","properties":{"id":{"type":"string","format":"uuid"}}})");
    // The text "x" satisfies the string type, so the check gets as far as the format.
    const auto uuid_fault = validate_tool_arguments(parse(R"({"id":"x"})"), schema, "input");
    ASSERT_FALSE(uuid_fault.ok());
    EXPECT_EQ(uuid_fault.error().message(), "input.id must be a UUID");
    EXPECT_NE(uuid_fault.error().cause(), nullptr);
    // The number 1 already fails on its type, so the UUID parser is never asked.
    const auto type_fault = validate_tool_arguments(parse(R"({"id":1})"), schema, "input");
    ASSERT_FALSE(type_fault.ok());
    EXPECT_EQ(type_fault.error().cause(), nullptr);
}

// The version must match one of two texts exactly. A trailing space, a missing last digit and an
// empty text are all refused, so neither prefixes nor trimmed forms count.
TEST(OutputSchemaSupport, HoldsForTwoProtocolVersionsOnly) {
    for (const char* yes : {"2025-06-18", "2025-11-25"}) EXPECT_TRUE(supports_output_schema(yes)) << yes;
    for (const char* no : {"2024-11-05", "2025-03-26", "", "2025-06-18 ", "2025-06-1"})
        EXPECT_FALSE(supports_output_schema(no)) << no;
}

}  // namespace
}  // namespace vantrel::tools
