/*
 * Runs tools through call_tool with a project id as the scope and checks what that scope permits.
 * The fixture creates two projects and one finished job record for each; tests pass the first
 * project as scope and use the second as the foreign target. Refusals are checked by exact
 * message, by unchanged revisions and by an empty event log. The other tests cover calls that
 * pass, the project-changed events they emit, and arguments that are not objects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "base/files.h"
#include "base/uuid.h"
#include "store/data_directory.h"
#include "store/project_creation.h"
#include "store/project_document.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/store/job_records.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {
namespace fs = std::filesystem;

using testing::call_tool;

class DispatchScope : public ::testing::Test {
public:
    void SetUp() override {
        MUST(store::ensure_data_directory());
        mine = MUST(store::create_project("Mine"))["id"].get<std::string>();
        other = MUST(store::create_project("Other"))["id"].get<std::string>();
        write_job("job-mine", mine);
        write_job("job-other", other);
    }

    // Writes the record directly instead of running an export, so the job is already "done". Tests
    // look up the generated id by its readable name in job_ids.
    void write_job(const std::string& name, const std::string& project) {
        const std::string id = new_id();
        job_ids[name] = id;
        testing::write_job_record({{"id", id}, {"projectId", project}, {"kind", "export"}, {"status", "done"}});
    }
    static std::string new_id();

    std::uint64_t revision_of(const std::string& id) {
        return MUST(store::read_project_document(id))["revision"].get<std::uint64_t>();
    }

    testing::TempHome home;
    std::string mine, other;
    std::map<std::string, std::string> job_ids;
};

std::string DispatchScope::new_id() { return new_uuid_v4(); }

// The rows fix which rule answers first. create_project alone is sent to the management screen,
// but with a foreign projectId it gets the scope message, so the project check precedes the tool
// check. An empty projectId counts as a foreign one, and a numeric projectId does not stop the
// check of plan.projectId. Tool names match exactly, including case and leading spaces.
TEST_F(DispatchScope, RulesInOrderChangeNothing) {
    struct Case {
        std::string tool;
        // Takes the fixture because project and job ids are generated in SetUp and differ on each
        // run.
        std::function<Json(DispatchScope&)> arguments;
        std::string message;
    } cases[] = {
        {"rename_project", [](auto& t) { return Json{{"projectId", t.other}, {"expectedRevision", 1u}, {"name", "x"}}; },
         "此会话仅可编辑当前项目"},
        {"rename_project", [](auto&) { return Json{{"projectId", ""}, {"expectedRevision", 1u}, {"name", "x"}}; },
         "此会话仅可编辑当前项目"},
        {"apply_story_plan", [](auto& t) { return Json{{"projectId", 7}, {"plan", {{"projectId", t.other}}}}; },
         "此会话仅可编辑当前项目"},
        {"apply_story_plan", [](auto& t) { return Json{{"plan", {{"projectId", t.other}}}}; },
         "此会话仅可编辑当前项目"},
        // Its own project at the top does not let a plan reach another one.
        {"apply_story_plan",
         [](auto& t) { return Json{{"projectId", t.mine}, {"plan", {{"projectId", t.other}, {"expectedRevision", 1u}}}}; },
         "此会话仅可编辑当前项目"},
        {"create_project", [](auto&) { return Json{{"name", "x"}}; }, "请在项目管理界面执行此操作"},
        {"create_project", [](auto& t) { return Json{{"projectId", t.other}}; }, "此会话仅可编辑当前项目"},
        {"delete_project", [](auto& t) { return Json{{"projectId", t.mine}, {"expectedRevision", 1u}}; },
         "请在项目管理界面执行此操作"},
        {"import_video", [](auto&) { return Json{{"path", "/x.mp4"}}; }, "请在项目管理界面执行此操作"},
        {"get_export", [](auto& t) { return Json{{"jobId", t.job_ids["job-other"]}}; }, "任务不属于当前项目"},
        {"cancel_export", [](auto& t) { return Json{{"jobId", t.job_ids["job-other"]}}; }, "任务不属于当前项目"},
        {"Get_project", [](auto&) { return Json::object(); }, "未知工具 Get_project"},
        {" get_project", [](auto&) { return Json::object(); }, "未知工具  get_project"},
    };
    // Must exist before the loop, so that the emptiness check below covers the refused calls.
    testing::FrontendEventLog events;
    for (auto& c : cases) {
        auto outcome = call_tool(c.tool, c.arguments(*this), mine);
        ASSERT_FALSE(outcome.ok()) << c.tool;
        EXPECT_EQ(outcome.error().message(), c.message) << c.tool;
    }
    // A new project starts at revision 1 and a rename raises it to 2, so 1 here means that no edit
    // got through.
    EXPECT_EQ(revision_of(mine), 1u);
    EXPECT_EQ(revision_of(other), 1u);
    EXPECT_TRUE(events.lines().empty());
    // A job record that does not exist is a read error, not a foreign job.
    auto missing = call_tool("cancel_export", Json{{"jobId", new_id()}}, mine);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message(), "任务不属于当前项目");
}

TEST_F(DispatchScope, PassingCasesAndTheEventRule) {
    testing::FrontendEventLog events;
    // Both places that can name a project, the top level and the plan, hold the scope's own id, so
    // neither check refuses.
    auto own = call_tool("get_project", Json{{"projectId", mine}, {"plan", {{"projectId", mine}}}}, mine);
    ASSERT_TRUE(own.ok());
    // Reading a project's document announces its (unchanged) revision.
    EXPECT_EQ(events.lines(),
              std::vector<std::string>{"project-changed {\"projectId\":\"" + mine + "\",\"revision\":1}"});

    auto own_job = call_tool("get_export", Json{{"jobId", job_ids["job-mine"]}}, mine);
    ASSERT_TRUE(own_job.ok());
    EXPECT_EQ(own_job.value()["status"], "done");

    // Without a scope no job rule applies.
    EXPECT_TRUE(call_tool("get_export", Json{{"jobId", job_ids["job-other"]}}).ok());

    // The generation job is exempt from the job rule; it fails later, not with the scope message.
    auto generation = call_tool("get_generation_job", Json{{"jobId", job_ids["job-other"]}}, mine);
    ASSERT_FALSE(generation.ok());
    EXPECT_NE(generation.error().message(), "任务不属于当前项目");

    // With a scope the list shrinks to that one project; the call without a scope below still sees
    // both.
    auto listed = call_tool("list_projects", Json::object(), mine);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0]["id"], mine);
    EXPECT_EQ(MUST(call_tool("list_projects", Json::array())).size(), 2u);

    // Drops the events of the calls above, so the next comparison sees the rename alone.
    events.clear();
    // The rename goes from revision 1 to 2, and the event carries the new number rather than the
    // expected one.
    auto renamed =
        call_tool("rename_project", Json{{"projectId", mine}, {"expectedRevision", 1u}, {"name", "New"}}, mine);
    ASSERT_TRUE(renamed.ok()) << renamed.error().message();
    EXPECT_EQ(events.lines(),
              std::vector<std::string>{"project-changed {\"projectId\":\"" + mine + "\",\"revision\":2}"});
    // create_project carries a revision but no projectId argument: no event.
    events.clear();
    ASSERT_TRUE(call_tool("create_project", Json{{"name", "Third"}}).ok());
    EXPECT_TRUE(events.lines().empty());
}

// An array, a string and null all get as far as create_project's own check for a name, so the
// shape of the arguments is not itself an error.
TEST_F(DispatchScope, ArgumentsThatAreNoObjectBehaveAsEmpty) {
    for (const Json& arguments : {Json::array({1, 2}), Json("text"), Json(nullptr)}) {
        auto outcome = call_tool("create_project", arguments);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().message(), "缺少字段 name");
    }
}

}  // namespace
}  // namespace vantrel::tools
