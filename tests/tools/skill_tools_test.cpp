/*
 * Exercises listing and reading skills through the tool dispatcher, with skills written into a
 * temporary home or a project folder. The tests cover which argument values change the answer,
 * which caller may see a project's skills, and which message a bad id or agent gives.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/json.h"
#include "tests/support/scoped_env.h"
#include "tests/support/skill_files.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/tools/tool_calls.h"

namespace vantrel::tools {
namespace {

using testing::call_tool;

class SkillTools : public ::testing::Test {
protected:
    testing::TempHome home_;
    // Keeps a value from the surrounding environment from reaching the tests.
    testing::ScopedEnv kind_{"VANTREL_AGENT_KIND", std::nullopt};
};

TEST_F(SkillTools, DiagnosticsCountOnlyAsTheBooleanTrue) {
    testing::write_skill(home_.data_dir() / "skills/trim", "trim");
    // Only a true boolean switches to the detailed answer. The text "true", the number 1 and even
    // a numeric agent still give the plain array.
    for (const char* arguments : {R"({})", R"({"diagnostics":"true"})", R"({"diagnostics":1})",
                                  R"({"diagnostics":false})", R"({"agent":7,"projectId":null})"}) {
        const Json listed = call_tool("list_skills", parse_json(arguments).value()).value();
        ASSERT_TRUE(listed.is_array()) << arguments;
        EXPECT_EQ(listed.size(), 1u) << arguments;
    }
    const Json full = call_tool("list_skills", {{"diagnostics", true}}).value();
    ASSERT_TRUE(full.is_object());
    EXPECT_EQ(full["skills"].size(), 1u);
    EXPECT_EQ(full["locations"].size(), 2u);
}

TEST_F(SkillTools, ABoundCallerSeesItsOwnProjectsSkills) {
    // The third argument of call_tool binds the caller to the project, so the listing needs no
    // projectId among its arguments.
    const auto project = testing::write_test_project(Json::array());
    testing::write_skill(project.folder / ".claude/skills/review", "review");
    const Json listed = call_tool("list_skills", {{"agent", "claude"}}, project.id).value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["source"], "agent-project");
    const std::string id = listed[0]["id"].get<std::string>();

    const Json reading = call_tool("read_skill", {{"id", id}, {"agent", "claude"}}, project.id).value();
    EXPECT_EQ(reading["skillName"], "review");
    // An unbound caller reaches the same skill by naming the project. Without either, the id is
    // refused although the skill exists.
    EXPECT_EQ(call_tool("read_skill", {{"id", id}, {"agent", "claude"}, {"projectId", project.id}}).value()["id"], id);
    EXPECT_EQ(call_tool("read_skill", {{"id", id}, {"agent", "claude"}}).error().message(),
              "Skill 不存在、已移除或不属于当前 Agent");
}

TEST_F(SkillTools, ReadSkillNeedsATextId) {
    for (const char* arguments : {R"({})", R"({"id":5})", R"({"id":null})"}) {
        const auto reading = call_tool("read_skill", parse_json(arguments).value());
        ASSERT_FALSE(reading.ok()) << arguments;
        EXPECT_EQ(reading.error().message(), "缺少字段 id") << arguments;
    }
    // Agent names are case-sensitive, and the agent is reported first: no skill has the id "x"
    // either.
    EXPECT_EQ(call_tool("read_skill", {{"id", "x"}, {"agent", "Claude"}}).error().message(), "未知 Agent：Claude");
}

}  // namespace
}  // namespace vantrel::tools
