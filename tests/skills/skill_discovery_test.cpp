/*
 * Checks which folders discover_skills searches for each agent kind and project, and which skills
 * and problems it finds there. The tests lay out a home, a program folder and sometimes a project
 * on disk, run the discovery and compare its locations, skills and issues. Order matters, since an
 * earlier root wins when two lead to the same folder. The fixture clears the environment variables
 * that choose the agent and its home folders, and a test that needs one sets it for its own scope.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/desktop_resource_folder.h"
#include "base/json.h"
#include "skills/skill_discovery.h"
#include "tests/support/executable_directory.h"
#include "tests/support/scoped_env.h"
#include "tests/support/skill_files.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::skills {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::skill_manifest;
using testing::write_skill;
using testing::write_skill_file;

// Collects one field of all locations in search order, so one comparison covers both content and
// order. It works for string fields only; "exists" is a boolean and is read from the location
// itself.
std::vector<std::string> location_fields(const SkillDiscovery& discovery, const char* field) {
    std::vector<std::string> values;
    for (const Json& location : discovery.locations) values.push_back(location[field].get<std::string>());
    return values;
}

std::vector<std::string> record_fields(const SkillDiscovery& discovery, const char* field) {
    std::vector<std::string> values;
    for (const SkillRecord& skill : discovery.skills) values.push_back(skill.record[field].get<std::string>());
    return values;
}

// The member order matters: exe_ takes its path from home_, so home_ must be built first, and as
// members go in reverse order it is also removed last. With the three variables cleared, settings
// of the machine that runs the tests cannot add or move roots.
class SkillDiscoveryTest : public ::testing::Test {
protected:
    fs::path user_root() const { return home_.data_dir() / "skills"; }
    fs::path exe_dir() const { return home_.root() / "app" / "bin"; }

    testing::TempHome home_;
    ScopedEnv kind_{"VANTREL_AGENT_KIND", std::nullopt};
    ScopedEnv codex_home_{"CODEX_HOME", std::nullopt};
    ScopedEnv kimi_home_{"KIMI_CODE_HOME", std::nullopt};
    // The built-in folder is looked for beside a program folder of the test's own.
    testing::ScopedExecutableDirectory exe_{exe_dir()};
};

TEST_F(SkillDiscoveryTest, TheAgentKindComesFromTheArgumentThenTheEnvironment) {
    struct Case {
        std::optional<std::string> agent;
        std::optional<std::string> environment;
        std::string error;            // empty: succeeds
        std::size_t locations = 0;    // 2 for "viz"
    };
    // Without a project the counts are the fixed roots: the built-in and user ones make 2, and
    // claude adds one, kimi two and codex three. The argument wins over the variable, so "builtin"
    // beside "claude" gives 2. Names are case-sensitive, an empty argument is an unknown agent
    // rather than a missing one, and a variable that is not valid UTF-8 counts as unset.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "", 2},
        {std::string("goose"), std::nullopt, "", 2},
        {std::string("builtin"), std::string("claude"), "", 2},
        {std::nullopt, std::string("claude"), "", 3},
        {std::nullopt, std::string("goose"), "", 2},
        {std::nullopt, std::string("bad\xFF"), "", 2},
        {std::string("claude"), std::string("codex"), "", 3},
        {std::string("codex"), std::nullopt, "", 5},
        {std::string("kimi"), std::nullopt, "", 4},
        {std::string("Codex"), std::nullopt, "未知 Agent：Codex"},
        {std::string(""), std::nullopt, "未知 Agent："},
        {std::nullopt, std::string("Goose"), "未知 Agent：Goose"},
    };
    for (const auto& c : cases) {
        ScopedEnv kind("VANTREL_AGENT_KIND", c.environment);
        const auto discovery = discover_skills(c.agent, std::nullopt);
        if (!c.error.empty()) {
            ASSERT_FALSE(discovery.ok()) << c.error;
            EXPECT_EQ(discovery.error().message(), c.error);
            continue;
        }
        ASSERT_TRUE(discovery.ok()) << discovery.error().message();
        EXPECT_EQ(discovery->locations.size(), c.locations) << c.agent.value_or("-") << c.environment.value_or("-");
    }
}

TEST_F(SkillDiscoveryTest, TheBuiltInAgentSeesOnlyTheBuiltInAndUserRootsWhateverTheProject) {
    const auto project = testing::write_test_project(Json::array());
    // A skill that a wider search would find, so the empty list below proves that the project was
    // left out.
    write_skill(project.folder / ".agents/skills/own", "own");
    const SkillDiscovery discovery = discover_skills(std::nullopt, project.id).value();
    EXPECT_EQ(location_fields(discovery, "source"), (std::vector<std::string>{"builtin", "user"}));
    EXPECT_EQ(location_fields(discovery, "label"), (std::vector<std::string>{"应用内置", "Vantrel 用户"}));
    EXPECT_EQ(location_fields(discovery, "path"),
              (std::vector<std::string>{(exe_dir() / "skills").string(), user_root().string()}));
    // A root that does not exist is still listed, marked as missing, and raises no issue.
    EXPECT_EQ(discovery.locations[0]["exists"], false);
    EXPECT_TRUE(discovery.skills.empty());
    EXPECT_TRUE(discovery.issues.empty());
}

TEST_F(SkillDiscoveryTest, ProjectIdsMustBeOnePlainComponentNamingAProject) {
    // Joined to the projects folder, these would lead elsewhere or name a folder in a second way:
    // "/abs" would replace the whole path and ".." would step out of it.
    for (const char* id : {"../x", "a/b", "/abs", ".", "..", "./x"}) {
        const auto discovery = discover_skills(std::string("codex"), std::string(id));
        ASSERT_FALSE(discovery.ok()) << id;
        EXPECT_EQ(discovery.error().message(), "无效项目 ID") << id;
    }
    // This id is a single component, so it passes the first check and fails a later one, with a
    // different message.
    const auto not_uuid = discover_skills(std::string("claude"), std::string("not-a-uuid"));
    ASSERT_FALSE(not_uuid.ok());
    EXPECT_EQ(not_uuid.error().message(), "无效的项目或任务 ID");
    // An empty project id is no project.
    EXPECT_EQ(discover_skills(std::string("claude"), std::string("")).value().locations.size(), 3u);
}

TEST_F(SkillDiscoveryTest, CodexRootsRunFromTheHomeFolderToTheRepositoryTopAndTheAgentWorkspace) {
    const auto project = testing::write_test_project(Json::array());
    // The project lies two levels below the repository's top folder.
    const fs::path top = home_.data_dir();
    // An empty .git folder is enough to mark the repository's top. From the project folder the
    // walk goes up through "projects" to the top, which gives three roots. The agent workspace
    // lies under the same top but adds only its own folder, so codex gets 2 + 3 + 3 + 1 = 9
    // locations.
    fs::create_directories(top / ".git");
    fs::create_directories(home_.data_dir() / "agent-workspaces" / project.id);
    ScopedEnv codex_home("CODEX_HOME", (home_.root() / "codex-home").string());

    const SkillDiscovery discovery = discover_skills(std::string("codex"), project.id).value();
    const fs::path home = home_.home();
    EXPECT_EQ(location_fields(discovery, "path"), (std::vector<std::string>{
                                                      (exe_dir() / "skills").string(),
                                                      user_root().string(),
                                                      (home / ".agents/skills").string(),
                                                      (home_.root() / "codex-home/skills").string(),
                                                      "/etc/codex/skills",
                                                      (project.folder / ".agents/skills").string(),
                                                      (top / "projects/.agents/skills").string(),
                                                      (top / ".agents/skills").string(),
                                                      (top / "agent-workspaces" / project.id / ".agents/skills").string(),
                                                  }));
    EXPECT_EQ(location_fields(discovery, "source"),
              (std::vector<std::string>{"builtin", "user", "agent-user", "agent-user", "agent-system", "agent-project",
                                        "agent-project", "agent-project", "agent-project"}));
    EXPECT_EQ(location_fields(discovery, "label"),
              (std::vector<std::string>{"应用内置", "Vantrel 用户", "Codex · .agents", "Codex · codex-home",
                                        "codex · 系统", "codex · 项目", "codex · 项目", "codex · 项目",
                                        "codex · 项目"}));
}

TEST_F(SkillDiscoveryTest, WithoutARepositoryTheProjectFolderAloneIsSearched) {
    const auto project = testing::write_test_project(Json::array());
    // No .git stands above the project here, so nothing above its own folder is listed. Kimi looks
    // in its own folder before .agents, both in the home and in the project.
    const SkillDiscovery kimi = discover_skills(std::string("kimi"), project.id).value();
    const fs::path home = home_.home();
    EXPECT_EQ(location_fields(kimi, "path"), (std::vector<std::string>{
                                                 (exe_dir() / "skills").string(),
                                                 user_root().string(),
                                                 (home / ".kimi-code/skills").string(),
                                                 (home / ".agents/skills").string(),
                                                 (project.folder / ".kimi-code/skills").string(),
                                                 (project.folder / ".agents/skills").string(),
                                             }));
    EXPECT_EQ(location_fields(kimi, "label")[2], "Kimi · .kimi-code");
    EXPECT_EQ(location_fields(kimi, "label")[4], "kimi · 项目");

    // The path "/" has no last name to show, so the label falls back to the general word for the
    // user.
    ScopedEnv root_home("KIMI_CODE_HOME", "/");
    EXPECT_EQ(location_fields(discover_skills(std::string("kimi"), std::nullopt).value(), "label")[2], "Kimi · 用户");
    const SkillDiscovery claude = discover_skills(std::string("claude"), project.id).value();
    EXPECT_EQ(location_fields(claude, "path")[3], (project.folder / ".claude/skills").string());
    EXPECT_EQ(location_fields(claude, "label")[2], "Claude · .claude");
}

TEST_F(SkillDiscoveryTest, AFolderReachedTwiceYieldsItsSkillsOnceFromTheEarlierRoot) {
    const auto project = testing::write_test_project(Json::array());
    write_skill(home_.home() / ".agents/skills/shared", "shared");
    // Codex now meets one folder by two paths: as the home root, third in its list, and as the
    // project root, sixth. The first keeps the skill, and the repeat is dropped without an issue.
    fs::create_symlink(home_.home() / ".agents", project.folder / ".agents");

    const SkillDiscovery discovery = discover_skills(std::string("codex"), project.id).value();
    ASSERT_EQ(discovery.skills.size(), 1u);
    const Json& record = discovery.skills[0].record;
    EXPECT_EQ(record["source"], "agent-user");
    EXPECT_EQ(record["sourceLabel"], "Codex · .agents");
    EXPECT_EQ(record["agent"], "codex");
    EXPECT_TRUE(record["id"].get<std::string>().starts_with("agent-user:codex:shared:"));
    EXPECT_TRUE(discovery.issues.empty());
}

TEST_F(SkillDiscoveryTest, TheScanIsDepthFirstInByteOrderAndStopsAtSkillFolders) {
    write_skill(user_root() / "b", "b");
    write_skill(user_root() / "B", "upper-b");
    write_skill(user_root() / "a/nested", "a-nested");
    write_skill(user_root() / "a/nested/inner", "inner");  // inside a skill: not searched
    write_skill(user_root() / "a/z", "a-z");
    write_skill(user_root() / "a/m/deep", "a-m-deep");
    // Five levels below the root is the deepest that is found: the skill one level further down is
    // missing from the result.
    write_skill(user_root() / "1/2/3/4/five", "five-levels");
    write_skill(user_root() / "1/2/3/4/5/six", "six-levels");
    write_skill(user_root() / "node_modules/pkg", "in-node-modules");
    write_skill(user_root() / ".git/hooks", "in-git");
    write_skill_file(user_root(), "loose.md", skill_manifest("loose", "Not a Kimi root."));
    fs::create_directory_symlink(user_root() / "a", user_root() / "c-loop");  // the same folder again

    // The root's own skill folders come first, B before b by byte value. Then its subfolders
    // follow, "1" before "a", and within "a" again nested and z come before m/deep. c-loop adds
    // nothing, because its target was already visited.
    const SkillDiscovery discovery = discover_skills(std::nullopt, std::nullopt).value();
    // Skills of a folder come before those of its subfolders.
    EXPECT_EQ(record_fields(discovery, "skillName"),
              (std::vector<std::string>{"upper-b", "b", "five-levels", "a-nested", "a-z", "a-m-deep"}));
    EXPECT_TRUE(discovery.issues.empty()) << discovery.issues;
}

TEST_F(SkillDiscoveryTest, KimiFilesAreSingleFileSkillsUnlessTheFolderFormExists) {
    const fs::path root = home_.home() / ".kimi-code/skills";
    // No name is given, so the file's own name serves, and the description comes from the first
    // line of the body that is not blank.
    write_skill_file(root, "notes.md", "---\ntype: prompt\n---\n\n   \n  First real line. " + std::string(300, 'x') + "\n");
    write_skill_file(root, "plan.md", skill_manifest("plan-file", "File form."));
    // plan.md and the folder plan compete by file name, not by the names in their manifests, and
    // the folder wins.
    write_skill(root / "plan", "plan-folder");
    write_skill_file(root, "sub/inner.md", skill_manifest("inner", "Not at the root's level."));
    write_skill_file(root, "README.MD", skill_manifest("upper", "Extension is not exactly md."));
    write_skill_file(root, ".md", skill_manifest("hidden", "No extension at all."));

    const SkillDiscovery discovery = discover_skills(std::string("kimi"), std::nullopt).value();
    ASSERT_EQ(discovery.skills.size(), 2u) << discovery.issues;
    const SkillRecord& notes = discovery.skills[0];
    EXPECT_TRUE(notes.single_file);
    EXPECT_EQ(notes.record["skillName"], "notes");
    // The description is cut at 240 characters. The two leading spaces are kept and count: "
    // First real line. " is 19 characters long, which leaves room for 221 of the 300 x's.
    EXPECT_EQ(notes.record["description"], "  First real line. " + std::string(240 - 19, 'x'));
    EXPECT_EQ(notes.record["directory"], root.string());
    EXPECT_EQ(notes.record["manifest"], (root / "notes.md").string());
    EXPECT_EQ(notes.record["source"], "agent-user");
    const SkillRecord& plan = discovery.skills[1];
    EXPECT_FALSE(plan.single_file);
    EXPECT_EQ(plan.record["skillName"], "plan-folder");
}

TEST_F(SkillDiscoveryTest, ClaudeSkillsMayGoWithoutNameAndDescription) {
    const fs::path root = home_.home() / ".claude/skills";
    write_skill_file(root / "folder-name", "SKILL.md", "# Heading line\nMore.\n");
    // Nothing in this body can serve as a description, so the folder name fills both fields.
    write_skill_file(root / "empty-body", "SKILL.md", "---\n---\n  \n");
    // The user root keeps both rules.
    write_skill_file(user_root() / "strict", "SKILL.md", "# Heading line\n");

    const SkillDiscovery discovery = discover_skills(std::string("claude"), std::nullopt).value();
    // The only issue is the one from the user root: the looser rule belongs to Claude's root, not
    // to the whole search.
    ASSERT_EQ(discovery.issues.size(), 1u);
    EXPECT_EQ(discovery.issues[0]["error"], "技能缺少 name");
    ASSERT_EQ(discovery.skills.size(), 2u);
    EXPECT_EQ(discovery.skills[0].record["skillName"], "empty-body");
    EXPECT_EQ(discovery.skills[0].record["description"], "empty-body");
    EXPECT_EQ(discovery.skills[1].record["skillName"], "folder-name");
    EXPECT_EQ(discovery.skills[1].record["description"], "# Heading line");
}

TEST_F(SkillDiscoveryTest, A4097thEntryEndsTheRootWithOneIssue) {
    write_skill(user_root() / "a-first", "first");
    // Together with a-first these make exactly 4096 entries, f10000 to f14094, which is still
    // allowed. The SKILL.md inside a-first does not count, or this scan would already be over the
    // limit.
    for (int i = 0; i < 4095; ++i) testing::write_text(user_root() / ("f" + std::to_string(10000 + i)), "");
    const SkillDiscovery full = discover_skills(std::nullopt, std::nullopt).value();
    EXPECT_TRUE(full.issues.empty());

    // z-last is the 4097th entry and sorts last. The scan ends there, but the skill found before
    // the limit stays in the result.
    write_skill(user_root() / "z-last", "last");
    const SkillDiscovery over = discover_skills(std::nullopt, std::nullopt).value();
    ASSERT_EQ(over.issues.size(), 1u);
    EXPECT_EQ(over.issues[0]["path"], user_root().string());
    EXPECT_EQ(over.issues[0]["error"], "技能目录超过扫描上限 4096 项");
    EXPECT_EQ(record_fields(over, "skillName"), (std::vector<std::string>{"first"}));
}

TEST_F(SkillDiscoveryTest, UnreadableFoldersBecomeIssuesAndTheScanGoesOn) {
    write_skill(user_root() / "good", "good");
    fs::create_directories(user_root() / "locked" / "x");
    fs::permissions(user_root() / "locked", fs::perms::none);
    fs::create_symlink(home_.root() / "nowhere", user_root() / "dangling");
    const SkillDiscovery discovery = discover_skills(std::nullopt, std::nullopt).value();
    // Restored before any assertion can return early, so that the temporary home can be removed.
    fs::permissions(user_root() / "locked", fs::perms::owner_all);
    EXPECT_EQ(record_fields(discovery, "skillName"), (std::vector<std::string>{"good"}));
    // Root may read the folder whatever its permissions, so the issue is expected for other users
    // only. The count of one also shows that the dangling link raises none.
    if (::geteuid() != 0) {
        ASSERT_EQ(discovery.issues.size(), 1u);
        EXPECT_EQ(discovery.issues[0]["path"], (user_root() / "locked").string());
        EXPECT_EQ(discovery.issues[0]["error"], "Permission denied");
    }
}

TEST_F(SkillDiscoveryTest, TheBuiltInFolderIsTheFirstCandidateThatExists) {
    const fs::path app = exe_dir().parent_path();
    fs::create_directories(exe_dir());  // "bin/.." resolves only through an existing folder
    // Runs a new discovery at each call. The folders are created from the lowest rank to the
    // highest, so each new one must take over from the one before: lib, resources, Resources, then
    // the desktop folder. The paths keep their ".." as written.
    auto builtin_path = [] { return discover_skills(std::nullopt, std::nullopt).value().locations[0]["path"]; };
    write_skill(app / "lib/vantrel/skills/cut", "cut");
    EXPECT_EQ(builtin_path(), (exe_dir() / "../lib/vantrel/skills").string());
    fs::create_directories(exe_dir() / "resources/skills");
    EXPECT_EQ(builtin_path(), (exe_dir() / "resources/skills").string());
    fs::create_directories(app / "Resources/skills");
    EXPECT_EQ(builtin_path(), (exe_dir() / "../Resources/skills").string());

    const fs::path resources = home_.root() / "desktop-resources";
    set_desktop_resource_folder(resources);
    EXPECT_EQ(builtin_path(), (exe_dir() / "../Resources/skills").string());  // no "skills" inside it yet
    write_skill(resources / "skills/polish", "polish");
    const SkillDiscovery discovery = discover_skills(std::nullopt, std::nullopt).value();
    // The folder is set for the whole process, so it is cleared before the assertions, which might
    // return early and leave it to later tests.
    set_desktop_resource_folder(std::nullopt);
    EXPECT_EQ(discovery.locations[0]["path"], (resources / "skills").string());
    EXPECT_EQ(discovery.locations[0]["exists"], true);
    ASSERT_EQ(discovery.skills.size(), 1u);
    // A built-in skill is known by its folder's name.
    EXPECT_EQ(discovery.skills[0].record["id"], "polish");
    EXPECT_EQ(discovery.skills[0].record["source"], "builtin");
    EXPECT_EQ(discovery.skills[0].record["sourceLabel"], "应用内置");
}

TEST_F(SkillDiscoveryTest, ABuiltInSkillKeepsTheFolderNameItWasFoundBy) {
    const fs::path builtin = exe_dir() / "skills";
    // Three names differ here: the manifest says real, the folder is real-folder and the link is
    // linked-name. The link's name becomes the id, while the directory is given with the link
    // resolved.
    write_skill(home_.root() / "real-folder", "real");
    fs::create_directories(builtin);
    fs::create_directory_symlink(home_.root() / "real-folder", builtin / "linked-name");
    const SkillDiscovery discovery = discover_skills(std::nullopt, std::nullopt).value();
    ASSERT_EQ(discovery.skills.size(), 1u);
    EXPECT_EQ(discovery.skills[0].record["id"], "linked-name");
    EXPECT_EQ(discovery.skills[0].record["directory"], (home_.root() / "real-folder").string());
}

}  // namespace
}  // namespace vantrel::skills
