/*
 * Runs the program as a child process and checks how skills are found, identified and read,
 * through one-shot tool commands and through a JSON-RPC server that stays up for several requests.
 * Each test writes skill files first, lists them, then passes the listed id to read_skill, so the
 * id links the two steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "base/json.h"
#include "tests/support/scoped_env.h"
#include "tests/support/skill_files.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Failures here are recorded without ending the test, and output that does not parse comes back as
// a default Json.
Json printed(const Finished& finished) {
    EXPECT_EQ(finished.status, 0) << finished.err;
    auto value = parse_json(finished.out);
    EXPECT_TRUE(value.ok()) << finished.out;
    return value.ok() ? *value : Json();
}

class SkillCommands : public ::testing::Test {
protected:
    TempHome home_;
    ScopedEnv kind_{"VANTREL_AGENT_KIND", std::nullopt};
};

TEST_F(SkillCommands, AUserSkillIsListedAndItsResourcesRead) {
    const fs::path skill = home_.data_dir() / "skills/trim";
    write_skill(skill, "trim", "Trims silence.");
    write_skill_file(skill, "references/guide.md", "# Guide\n");
    write_skill_file(skill, "agents/openai.yaml", "policy:\n  allow_implicit_invocation: true\n");
    // The length 10 is given explicitly and counts every byte. \xff and \xfe never occur in valid
    // UTF-8, so this file cannot pass for text.
    write_skill_file(skill, "preview.png", std::string("\x89PNG\r\n\x1a\n\xff\xfe", 10));

    const Json listed = printed(run_program({"tool", "list_skills", R"({"diagnostics":true})"}));
    ASSERT_EQ(listed["skills"].size(), 1u) << listed;
    const Json& record = listed["skills"][0];
    const std::string id = record["id"].get<std::string>();
    EXPECT_TRUE(std::regex_match(id, std::regex("user:vantrel:trim:[0-9a-f]{12}"))) << id;
    EXPECT_TRUE(record["agent"].is_null());
    EXPECT_TRUE(listed["issues"].empty()) << listed["issues"];
    ASSERT_EQ(listed["locations"].size(), 2u);
    EXPECT_EQ(listed["locations"][0]["source"], "builtin");
    EXPECT_EQ(listed["locations"][1]["source"], "user");
    EXPECT_EQ(listed["locations"][1]["path"], (home_.data_dir() / "skills").string());

    const Json reading =
        printed(run_program({"tool", "read_skill", R"({"id":")" + id + R"(","resource":"references/guide.md"})"}));
    EXPECT_EQ(reading["content"], "# Guide\n");
    // preview.png is left out of the list, and agents/ comes before references/ although it was
    // written second.
    EXPECT_EQ(reading["references"], (Json{"agents/openai.yaml", "references/guide.md"}));
}

TEST_F(SkillCommands, AnAgentsToolServerSeesTheAgentsProjectSkills) {
    const auto project = write_test_project(Json::array());
    write_skill(project.folder / ".claude/skills/review", "review", "Reviews the cut.");
    // Must be set before the server starts, because a child process gets its environment at
    // launch.
    ScopedEnv kind("VANTREL_AGENT_KIND", "claude");
    SpawnedProgram server({"mcp", "--project", project.id});
    // One line out, one line back: a request without an answer would fail here, and an extra line
    // would shift every later answer by one.
    auto ask = [&](const std::string& line) {
        server.send(line);
        const auto answer = server.read_line();
        EXPECT_TRUE(answer.has_value());
        return answer ? parse_json(*answer).value() : Json();
    };
    ASSERT_TRUE(ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})")
                    .contains("result"));
    const Json listed = ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_skills","arguments":{}}})");
    // The tool's result is JSON carried as a string inside the JSON-RPC answer, hence the second
    // parse. Without diagnostics the records are the top-level array.
    const Json records = parse_json(listed["result"]["content"][0]["text"].get<std::string>()).value();
    ASSERT_EQ(records.size(), 1u) << records;
    EXPECT_EQ(records[0]["source"], "agent-project");
    EXPECT_EQ(records[0]["agent"], "claude");
    const std::string id = records[0]["id"].get<std::string>();

    // The agent argument outranks the server's environment for this call, so the same id is
    // refused for viz and read without the argument below. The refusal is a tool result with
    // isError, not a JSON-RPC error.
    const Json as_builtin = ask(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"read_skill",)"
                                R"("arguments":{"id":")" + id + R"(","agent":"viz"}}})");
    EXPECT_EQ(as_builtin["result"]["isError"], true);
    EXPECT_EQ(as_builtin["result"]["content"][0]["text"], "Skill 不存在、已移除或不属于当前 Agent");
    const Json as_claude = ask(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"read_skill",)"
                               R"("arguments":{"id":")" + id + R"("}}})");
    EXPECT_EQ(as_claude["result"]["isError"], false) << as_claude;
    EXPECT_EQ(server.finish().status, 0);
}

}  // namespace
}  // namespace vantrel::testing
