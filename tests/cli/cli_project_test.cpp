/*
 * Checks how a command settles which project it works on and whether it may edit it. A folder
 * given as --project is first turned into the registered id; resolve_cli_project then weighs the
 * option, VANTREL_PROJECT, the ids inside the JSON input and the working directory.
 * place_cli_project writes the chosen id into the arguments where the tool's properties have room
 * for it, and require_expected_revision compares the caller's revision with the project's. The
 * CliProject tests work on real folders and process-wide state, while the last two tests need only
 * JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/uuid.h"
#include "cli/cli_project.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/working_directory.h"

namespace vantrel::cli {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::ScopedEnv;
using vantrel::testing::ScopedWorkingDirectory;
using vantrel::testing::TempDir;
using vantrel::testing::TempHome;
using vantrel::testing::TestProject;
using vantrel::testing::write_test_project;
using vantrel::testing::write_text;

Json parse_json_text(std::string_view text) { return MUST(parse_json(text)); }

// A data directory with two registered projects, no VANTREL_PROJECT, and a
// working directory (restored afterwards) outside every project folder.
class CliProject : public ::testing::Test {
protected:
    // The working directory belongs to the whole process, so a test that moves it relies on
    // working_directory_ to put it back.
    static void change_directory(const fs::path& directory) { fs::current_path(directory); }

    // A copy of the first project's document in a folder the store does not
    // register for it.
    fs::path copied_folder() {
        const fs::path copy = outside_.path() / "copy";
        fs::create_directories(copy);
        // copy_file throws when the target exists, so a test can call this only once. The copy
        // keeps the first project's id, which is what makes it a mismatch.
        fs::copy_file(first_.folder / "project.json", copy / "project.json");
        return copy;
    }

    // Declaration order matters: the home exists before the projects are written, and outside_
    // before the working directory moves into it. Destruction runs backwards, so the old working
    // directory is restored before outside_ is destroyed.
    TempHome home_;
    ScopedEnv no_env_project_{"VANTREL_PROJECT", std::nullopt};
    TestProject first_ = write_test_project(Json::array());
    TestProject second_ = write_test_project(Json::array());
    TempDir outside_;
    ScopedWorkingDirectory working_directory_{outside_.path()};
};

TEST_F(CliProject, FolderOptionBecomesTheRegisteredId) {
    OptionTable options = {{"project", first_.folder.string()}};
    MUST(replace_project_folder_option(options));
    EXPECT_EQ(options["project"], first_.id);

    // A link to the folder resolves to the same place.
    const fs::path link = outside_.path() / "link";
    fs::create_directory_symlink(first_.folder, link);
    // The added "." means that the path differs from the registered folder both by the link and by
    // its spelling, so a plain text comparison would not match.
    options = {{"project", (link / ".").string()}};
    MUST(replace_project_folder_option(options));
    EXPECT_EQ(options["project"], first_.id);
}

TEST_F(CliProject, FolderOptionRefusals) {
    const fs::path copy = copied_folder();
    OptionTable copied = {{"project", copy.string()}};
    const auto mismatch = replace_project_folder_option(copied);
    ASSERT_FALSE(mismatch.ok());
    EXPECT_EQ(mismatch.error().message(), "Project directory does not match the registered project");
    // A refused replacement leaves the caller's option as it was.
    EXPECT_EQ(copied["project"], copy.string());

    // outside_ has a subfolder by now but no project.json of its own, so reading the document
    // fails and that failure is kept as the cause.
    OptionTable empty_folder = {{"project", outside_.path().string()}};
    const auto unreadable = replace_project_folder_option(empty_folder);
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error().message(), "--project must be a UUID or project directory");
    EXPECT_NE(unreadable.error().cause(), nullptr);

    const fs::path without_id = outside_.path() / "no-id";
    fs::create_directories(without_id);
    // The document reads well here but has no id, so the message is the one about the missing
    // field, not the general one about --project.
    write_text(without_id / "project.json", R"({"name":"x"})");
    OptionTable no_id = {{"project", without_id.string()}};
    EXPECT_EQ(replace_project_folder_option(no_id).error().message(), "缺少字段 id");

    OptionTable bare = {{"project", std::nullopt}};
    EXPECT_EQ(replace_project_folder_option(bare).error().message(), "--project requires a value");
}

TEST_F(CliProject, IdsAndMissingOptionStayAsTheyAre) {
    const std::string unregistered = new_uuid_v4();
    // Four spellings of a UUID: plain, in braces, as a URN, and 32 mixed-case hex digits without
    // hyphens. Each is kept to the letter, and an unregistered id passes, because registration is
    // checked only in resolve_cli_project.
    for (const std::string& id : {unregistered, "{" + unregistered + "}", std::string("urn:uuid:") + unregistered,
                                  std::string("0123456789ABCDEF0123456789abcdef")}) {
        OptionTable options = {{"project", id}};
        MUST(replace_project_folder_option(options));
        EXPECT_EQ(options["project"], id);
    }
    OptionTable none = {{"limit", "3"}};
    MUST(replace_project_folder_option(none));
    EXPECT_EQ(none, (OptionTable{{"limit", "3"}}));
}

TEST_F(CliProject, CandidateRoads) {
    const Json named_first = {{"projectId", first_.id}};
    // The outer projectId is a number, so it is passed over and the id inside the plan counts.
    const Json plan_names_first = {{"projectId", 7u}, {"plan", {{"projectId", first_.id}}}};
    EXPECT_EQ(MUST(resolve_cli_project({}, Json::object())), std::nullopt);
    EXPECT_EQ(MUST(resolve_cli_project({{"project", first_.id}}, Json::object())), first_.id);
    EXPECT_EQ(MUST(resolve_cli_project({{"project", first_.id}}, named_first)), first_.id);
    EXPECT_EQ(MUST(resolve_cli_project({}, named_first)), first_.id);
    EXPECT_EQ(MUST(resolve_cli_project({}, plan_names_first)), first_.id);
    {
        ScopedEnv env("VANTREL_PROJECT", second_.id);
        EXPECT_EQ(MUST(resolve_cli_project({}, Json::object())), second_.id);
        // --project comes before the environment.
        EXPECT_EQ(MUST(resolve_cli_project({{"project", first_.id}}, Json::object())), first_.id);
        // The environment does not simply win over the input, nor the input over it: when the two
        // name different projects the call is refused.
        EXPECT_EQ(resolve_cli_project({}, named_first).error().message(), "Input belongs to a different project");
    }
    {
        // A value that is not UTF-8 counts as unset.
        ScopedEnv env("VANTREL_PROJECT", std::string("\xFF"));
        EXPECT_EQ(MUST(resolve_cli_project({}, named_first)), first_.id);
    }
}

TEST_F(CliProject, InputNamingAnotherProject) {
    const OptionTable options = {{"project", first_.id}};
    const Json other = {{"projectId", second_.id}};
    const Json other_plan = {{"plan", {{"projectId", second_.id}}}};
    // The id is compared wherever the input holds it, at the top level or inside the plan.
    for (const Json& arguments : {other, other_plan}) {
        const auto resolved = resolve_cli_project(options, arguments);
        ASSERT_FALSE(resolved.ok());
        EXPECT_EQ(resolved.error().message(), "Input belongs to a different project");
    }
}

TEST_F(CliProject, CandidateMustBeALiveProject) {
    // A well-formed UUID is not enough; the project must exist too.
    EXPECT_FALSE(resolve_cli_project({{"project", new_uuid_v4()}}, Json::object()).ok());
    EXPECT_EQ(resolve_cli_project({}, Json{{"projectId", "../x"}}).error().message(), "无效的项目或任务 ID");

    // Deletion is a mark in the document: the folder and the registration stay, and deletedAt
    // alone turns the project away.
    Json document = MUST(read_json_file(first_.folder / "project.json"));
    document["deletedAt"] = "2024-01-01T00:00:00.000Z";
    MUST(write_json_atomically(first_.folder / "project.json", document));
    EXPECT_EQ(resolve_cli_project({{"project", first_.id}}, Json::object()).error().message(), "项目已删除");
}

TEST_F(CliProject, WorkingDirectoryProject) {
    const fs::path nested = first_.folder / "documents" / "notes";
    fs::create_directories(nested);
    // From the nested folder the project is found two levels up, so the search climbs through the
    // parents.
    for (const fs::path& directory : {first_.folder, nested}) {
        change_directory(directory);
        EXPECT_EQ(MUST(resolve_cli_project({}, Json::object())), first_.id) << directory;
    }
    // Input naming a project comes before the folder around us.
    EXPECT_EQ(MUST(resolve_cli_project({}, Json{{"projectId", second_.id}})), second_.id);
}

TEST_F(CliProject, WorkingDirectoryProjectRegisteredElsewhere) {
    const fs::path copy = copied_folder();
    change_directory(copy);
    const auto resolved = resolve_cli_project({}, Json::object());
    ASSERT_FALSE(resolved.ok());
    EXPECT_EQ(resolved.error().message(),
              "Project directory does not match the registered project; select --project UUID explicitly");

    // A project.json that cannot be parsed is an error, not a reason to answer that there is no
    // project.
    write_text(copy / "project.json", "{broken");
    EXPECT_FALSE(resolve_cli_project({}, Json::object()).ok());
}

TEST(PlaceCliProject, WritesWhereThePropertiesAsk) {
    const Json with_id = parse_json_text(R"({"projectId": {"type": "string"}, "reason": {}})");
    const Json with_plan = parse_json_text(R"({"plan": {"type": "object"}})");
    struct Case {
        const char* arguments;
        const Json* properties;
        const char* expected;
    };
    // The results are compared as text, so key order counts: projectId is added after the existing
    // keys. An id already present is kept, even "q" where "p" was to be placed; a plan that is not
    // an object is left alone, and a missing plan is not created.
    const Case cases[] = {
        {R"({"reason":"r"})", &with_id, R"({"reason":"r","projectId":"p"})"},
        {R"({"projectId":"p","reason":"r"})", &with_id, R"({"projectId":"p","reason":"r"})"},
        {R"({"plan":{"keep":[]}})", &with_plan, R"({"plan":{"keep":[],"projectId":"p"}})"},
        {R"({"plan":{"projectId":"q"}})", &with_plan, R"({"plan":{"projectId":"q"}})"},
        {R"({"plan":"x"})", &with_plan, R"({"plan":"x"})"},
        {R"({"reason":"r"})", &with_plan, R"({"reason":"r"})"},
    };
    for (const auto& c : cases) {
        Json arguments = parse_json_text(c.arguments);
        place_cli_project(arguments, *c.properties, "p");
        EXPECT_EQ(to_compact_json(arguments), c.expected) << c.arguments;
    }
    Json arguments = parse_json_text(R"({"reason":"r"})");
    // Null properties ask for nothing, so the arguments come back unchanged.
    place_cli_project(arguments, Json(), "p");
    EXPECT_EQ(to_compact_json(arguments), R"({"reason":"r"})");
}

TEST(RequireExpectedRevision, MatchesTheProjectRevision) {
    const std::string missing = "Read project show, then supply --expect-revision or expectedRevision";
    const std::string changed = "Project changed; read project show again before editing";
    struct Case {
        const char* arguments;
        const char* project;
        std::string error;  // empty when the revision passes
    };
    // Only a nonnegative JSON integer counts as a supplied revision: 3.0, "3" and -1 are treated
    // as missing. On the project's side 3.0 or no revision at all reads as changed, since it does
    // not match the integer 3.
    const Case cases[] = {
        {R"({"expectedRevision":3})", R"({"revision":3})", ""},
        {R"({"expectedRevision":0})", R"({"revision":0})", ""},
        {R"({})", R"({"revision":3})", missing},
        {R"({"expectedRevision":3.0})", R"({"revision":3})", missing},
        {R"({"expectedRevision":"3"})", R"({"revision":3})", missing},
        {R"({"expectedRevision":-1})", R"({"revision":3})", missing},
        {R"({"expectedRevision":3})", R"({"revision":4})", changed},
        {R"({"expectedRevision":3})", R"({"revision":3.0})", changed},
        {R"({"expectedRevision":3})", R"({})", changed},
    };
    for (const auto& c : cases) {
        const auto revision = require_expected_revision(parse_json_text(c.arguments), parse_json_text(c.project));
        if (c.error.empty()) {
            ASSERT_TRUE(revision.ok()) << c.arguments << " " << c.project;
            EXPECT_EQ(*revision, parse_json_text(c.arguments)["expectedRevision"].get<std::uint64_t>());
        } else {
            ASSERT_FALSE(revision.ok()) << c.arguments << " " << c.project;
            EXPECT_EQ(revision.error().message(), c.error) << c.arguments << " " << c.project;
        }
    }
}

}  // namespace
}  // namespace vantrel::cli
