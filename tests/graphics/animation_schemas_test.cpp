/*
 * Checks what callers are told about animation templates and scenes: catalog entries extended with
 * a parameter schema, the scene schema with limits and notes set over it, and the errors when the
 * renderer folder or its files are unusable. Tests point the lookup at a prepared folder,
 * overwrite a schema file there and ask again, so answers have to come from the current file. The
 * last test is separate and reads the revision out of an asset's graphic.
 */
#include "graphics/animation_schemas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "graphics/graphic_revision.h"
#include "graphics/scene_limits.h"
#include "tests/support/executable_directory.h"
#include "tests/support/json_keys.h"
#include "tests/support/motion_renderer_folder.h"
#include "tests/support/temp_home.h"

namespace vantrel::graphics {
namespace {

// Shared by template and scene lookups, which must report an absent renderer with the same words.
constexpr const char* kNoRenderer = "动画运行时未构建，请运行 npm run build:motion";

using testing::member_names;

// A program folder with nothing beside it and no checkout above it.
class NoRenderer : public ::testing::Test {
protected:
    // Must stay declared before installed_, whose initializer takes this directory's path; members
    // are built in declaration order and destroyed in reverse.
    testing::TempDir program_dir_;
    testing::ScopedExecutableDirectory installed_{program_dir_.path()};
};

// An unknown id is reported as such even with no renderer around, which shows that the catalog is
// consulted first. Known ids get past that and fail on the renderer.
TEST_F(NoRenderer, TheLookupComesFirstThenTheRenderer) {
    const struct {
        const char* id;
        const char* message;
    } cases[] = {{"no-such-template", "未知动画模板"}, {"custom-scene", kNoRenderer}, {"title", kNoRenderer}};
    for (const auto& test_case : cases) {
        const auto answer = get_animation_template(test_case.id);
        ASSERT_FALSE(answer.ok()) << test_case.id;
        EXPECT_EQ(answer.error().message(), test_case.message) << test_case.id;
    }
    const auto scene = get_animation_scene_schema();
    ASSERT_FALSE(scene.ok());
    EXPECT_EQ(scene.error().message(), kNoRenderer);
}

TEST(GetAnimationTemplate, AddsTheParameterSchemaAndTheEditingNotes) {
    const testing::MotionRendererFolder renderer;
    const Json answer = MUST(get_animation_template("custom-scene"));
    // The catalog entry's own ten members come first, and the schema and editing notes are
    // appended after them.
    EXPECT_EQ(member_names(answer), (std::vector<std::string>{"id", "name", "category", "description", "effect", "version",
                                                          "engine", "duration", "fields", "defaults",
                                                          "parametersSchema", "editing"}));
    EXPECT_EQ(answer["id"], "custom-scene");
    // The expectation is read from the same schema.json, so the test follows changes to the schema
    // and only demands that it is passed on unaltered, member order included.
    EXPECT_EQ(to_compact_json(answer["parametersSchema"]),
              to_compact_json(MUST(read_json_file(renderer.folder() / "schema.json"))));
    EXPECT_EQ(to_compact_json(answer["editing"]),
              R"({"patch":"RFC 7396: merge nested objects, replace arrays",)"
              R"("overlays":"Additional text/badge/line/arrow/circle layers with timing and geometry",)"
              R"("customScenes":"Use get_animation_scene_schema, create_animation_scene and patch_animation_scene )"
              R"(to compose your own elements and keyframes without a catalog template",)"
              R"("sourceCode":"Arbitrary JSX execution is not supported"})");
    EXPECT_EQ(MUST(get_animation_template("bar-chart"))["name"], "柱状比较");
}

// The folder starts without schema.json, then gets a cut-off one, then a valid one. Each call must
// reflect the file as it is at that moment, so an answer or error kept from an earlier call would
// fail here.
TEST(GetAnimationTemplate, SchemaFileFaultsAreTheFileReadersAndAChangeShowsAtOnce) {
    const testing::MotionRendererFolder renderer(false);
    const auto missing = get_animation_template("title");
    ASSERT_FALSE(missing.ok());
    // Asking the file reader for the expected message ties the two together without fixing its
    // wording: the error must pass through unchanged.
    EXPECT_EQ(missing.error().message(), read_json_file(renderer.folder() / "schema.json").error().message());

    renderer.write("schema.json", "{\"title\":");
    const auto broken = get_animation_template("title");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().message(), read_json_file(renderer.folder() / "schema.json").error().message());

    renderer.write("schema.json", R"({"title":"v2"})");
    EXPECT_EQ(MUST(get_animation_template("title"))["parametersSchema"]["title"], "v2");
}

TEST(GetAnimationSceneSchema, SetsItsThreeMembersOverTheFilesOwn) {
    const testing::MotionRendererFolder renderer;
    // The file brings its own limits and editing to show what happens on a clash. Both are
    // overwritten in place, so elements goes from 1 to 128 and the order of the file is kept,
    // while coordinates is new and lands at the end.
    renderer.write("scene-schema.json", R"({"limits":{"elements":1},"title":"scene","editing":"old"})");
    const Json answer = MUST(get_animation_scene_schema());
    EXPECT_EQ(member_names(answer), (std::vector<std::string>{"limits", "title", "editing", "coordinates"}));
    EXPECT_EQ(to_compact_json(answer["limits"]),
              R"({"elements":128,"groupDepth":8,"images":8,"durationSeconds":60,"serializedParameterBytes":262144})");
    EXPECT_EQ(answer["coordinates"],
              "Pixels in scene width/height. Group children use local coordinates. All times are absolute seconds "
              "within the animation, including grouped elements. Elements paint in array order, later on top. Default "
              "background is transparent.");
    EXPECT_EQ(answer["editing"],
              "Read get_graphic before editing. Operations address stable element IDs: add (optional "
              "parentId/index), update (RFC7396 patch, arrays replace), remove (also removes group children). "
              "Unmentioned siblings and timing remain unchanged. Image elements reference imported project image "
              "assetIds, not URLs or file paths. Chart data must come from user material; never invent unreadable "
              "values.");

    // An array is valid JSON, so reading succeeds, but there is nowhere to set members; this gets
    // its own message instead of the reader's.
    renderer.write("scene-schema.json", "[1]");
    const auto not_object = get_animation_scene_schema();
    ASSERT_FALSE(not_object.ok());
    EXPECT_EQ(not_object.error().message(), "动画场景结构文件无效");
}

TEST(GetAnimationSceneSchema, TheShippedFileKeepsItsOwnMembersFirst) {
    const testing::MotionRendererFolder renderer;
    const Json answer = MUST(get_animation_scene_schema());
    const std::vector<std::string> keys = member_names(answer);
    // Stepping back three from the end is only defined with at least three members, so stop here
    // otherwise.
    ASSERT_GE(keys.size(), 3u);
    // With none of the three among the file's leading members, they are appended in the order they
    // are set: coordinates, editing, limits.
    EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
              (std::vector<std::string>{"coordinates", "editing", "limits"}));
    EXPECT_TRUE(answer["$defs"].is_object());
}

// Revision 0 is a real answer and must stay distinct from no revision. The number 3.0 is refused
// although it equals 3, because only integers count, and a graphic that is an array or a revision
// outside the graphic is not looked into.
TEST(GraphicRevision, OnlyANonNegativeIntegerOfAGraphicObjectCounts) {
    const struct {
        const char* asset;
        std::optional<std::uint64_t> revision;
    } cases[] = {
        {R"({"graphic":{"revision":3}})", 3},
        {R"({"graphic":{"revision":0}})", 0},
        {R"({"graphic":{"revision":3.0}})", std::nullopt},
        {R"({"graphic":{"revision":-1}})", std::nullopt},
        {R"({"graphic":{"revision":"3"}})", std::nullopt},
        {R"({"graphic":{}})", std::nullopt},
        {R"({"graphic":[{"revision":3}]})", std::nullopt},
        {R"({"revision":3})", std::nullopt},
    };
    for (const auto& test_case : cases) {
        const Json asset = MUST(parse_json(test_case.asset));
        EXPECT_EQ(graphic_revision(&asset), test_case.revision) << test_case.asset;
    }
    // Callers may pass a null pointer for an asset they did not find and get no revision back.
    EXPECT_EQ(graphic_revision(nullptr), std::nullopt);
    Json built = Json::object();
    // Stores a signed integer directly instead of parsing text. It has to count as long as it is
    // not negative, and comes back as unsigned 4.
    built["graphic"]["revision"] = std::int64_t{4};
    EXPECT_EQ(graphic_revision(&built), 4u);
}

}  // namespace
}  // namespace vantrel::graphics
