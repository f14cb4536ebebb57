/*
 * Checks what callers get when they list skills, read a skill's files or inject a selected skill
 * into a turn. The tests write skills to a temporary home, take an id from list_skills and pass it
 * to read_skill or inject_selected_skill, together with the agent and project that decide whether
 * the skill is visible. Since an id comes from the listing, the files must exist before it is
 * made. The refusals compare exact messages, so a changed text fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "base/json.h"
#include "skills/selected_skill.h"
#include "skills/skill_reading.h"
#include "tests/support/scoped_env.h"
#include "tests/support/skill_files.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::skills {
namespace {

namespace fs = std::filesystem;
using testing::skill_manifest;
using testing::write_skill;
using testing::write_skill_file;

// One message covers an unknown id, a skill removed since it was listed and a skill that the
// asking agent or project cannot see.
constexpr const char* kMissing = "Skill 不存在、已移除或不属于当前 Agent";

// kind_ shields the tests from a VANTREL_AGENT_KIND set in the shell that runs them, since many
// calls here name no agent and rely on the default.
class SkillReading : public ::testing::Test {
protected:
    fs::path user_root() const { return home_.data_dir() / "skills"; }
    // The id of the only skill visible to the built-in agent.
    std::string only_id() {
        const Json listed = list_skills(std::nullopt, std::nullopt, false).value();
        EXPECT_EQ(listed.size(), 1u) << listed;
        // EXPECT_EQ above records a failure but does not return, so an empty listing must be
        // caught before its first element is read.
        return listed.empty() ? "" : listed[0]["id"].get<std::string>();
    }

    testing::TempHome home_;
    testing::ScopedEnv kind_{"VANTREL_AGENT_KIND", std::nullopt};
};

// A broken skill is left out of the bare array without a word; its error shows up just in the form
// with diagnostics.
TEST_F(SkillReading, ListingIsABareArrayUnlessDiagnosticsAreAsked) {
    write_skill(user_root() / "trim", "trim");
    write_skill_file(user_root() / "broken", "SKILL.md", "---\nname: x\n");
    const Json bare = list_skills(std::nullopt, std::nullopt, false).value();
    ASSERT_TRUE(bare.is_array());
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0]["skillName"], "trim");

    const Json full = list_skills(std::nullopt, std::nullopt, true).value();
    ASSERT_TRUE(full.is_object());
    std::vector<std::string> keys;
    // Collects the keys in iteration order, so the comparison pins the order in the output as well
    // as the names.
    for (const auto& [key, value] : full.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"skills", "issues", "locations"}));
    EXPECT_EQ(full["skills"], bare);
    ASSERT_EQ(full["issues"].size(), 1u);
    EXPECT_EQ(full["issues"][0]["error"], "YAML frontmatter 未闭合");
    EXPECT_EQ(full["locations"].size(), 2u);
    EXPECT_EQ(full["locations"][1], (Json{{"path", user_root().string()}, {"source", "user"},
                                          {"label", "Vantrel 用户"}, {"exists", true}}));

    // An unknown agent fails the whole call, unlike a broken skill, which becomes an entry in
    // issues.
    const auto unknown = list_skills(std::string("rig"), std::nullopt, true);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message(), "未知 Agent：rig");
}

// The folder mixes files that belong in the references with ones that must stay out: the manifest,
// a link to it, a link that leads outside, a binary file, a file over the size limit and one
// nested too deep.
TEST_F(SkillReading, AReadingIsTheRecordWithTheResourceItsTextAndTheReferences) {
    const fs::path skill = user_root() / "trim";
    const std::string manifest = skill_manifest("trim", "Trims.", "", "Use references/guide.md.\n");
    write_skill_file(skill, "SKILL.md", manifest);
    write_skill_file(skill, "references/guide.md", "# Guide\n");
    write_skill_file(skill, "agents/openai.yaml", "interface:\n  display_name: Trim\n");
    write_skill_file(skill, "scripts/run.sh", "#!/bin/sh\necho run\n");
    write_skill_file(skill, "Zeta.txt", "upper case sorts first\n");
    // The length is given because the bytes include NULs; without it the string would end after
    // the first 8 of its 18 bytes.
    write_skill_file(skill, "picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18));
    write_skill_file(skill, "big.txt", std::string(524'289, 'b'));
    write_skill_file(home_.root(), "outside.md", "outside\n");
    fs::create_symlink(home_.root() / "outside.md", skill / "outside-link.md");
    // A link to a file inside the skill is listed under its own name, next to its target.
    fs::create_symlink("references/guide.md", skill / "guide-link.md");
    fs::create_symlink("SKILL.md", skill / "manifest-link.md");
    // The depth limit lies between these two files: four folders down is still listed, five is
    // not.
    write_skill_file(skill, "a/b/c/d/level4.md", "four\n");
    write_skill_file(skill, "a/b/c/d/e/level5.md", "five\n");
    const std::string id = only_id();

    const Json reading = read_skill(id, std::nullopt, std::nullopt, std::nullopt).value();
    std::vector<std::string> keys;
    for (const auto& [key, value] : reading.items()) keys.push_back(key);
    // The reading starts with the record's members in their usual order and appends resource,
    // content and references.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "skillName", "description", "version", "source",
                                              "sourceLabel", "agent", "allowAutomatic", "directory", "manifest",
                                              "resource", "content", "references"}));
    EXPECT_EQ(reading["resource"], "SKILL.md");
    EXPECT_EQ(reading["content"], manifest);
    // Sorted by byte value, so Z (0x5A) comes before a (0x61).
    EXPECT_EQ(reading["references"], (Json{"Zeta.txt", "a/b/c/d/level4.md", "agents/openai.yaml", "guide-link.md",
                                           "references/guide.md", "scripts/run.sh"}));

    const Json guide = read_skill(id, std::string("references/guide.md"), std::nullopt, std::nullopt).value();
    EXPECT_EQ(guide["resource"], "references/guide.md");
    EXPECT_EQ(guide["content"], "# Guide\n");
    // The references describe the skill, so they stay the same whichever resource is read.
    EXPECT_EQ(guide["references"], reading["references"]);
    EXPECT_EQ(read_skill(id, std::string("SKILL.md"), std::nullopt, std::nullopt).value()["content"], manifest);
}

// Two kinds of refusal are told apart: paths whose form is not allowed, and well-formed paths that
// turn out to be missing, unreadable or outside the skill.
TEST_F(SkillReading, ResourcesOutsidePlainRelativePathsAreRefused) {
    const fs::path skill = user_root() / "trim";
    write_skill(skill, "trim");
    write_skill_file(skill, "references/guide.md", "# Guide\n");
    write_skill_file(skill, "bad.txt", "bad \xC3\x28\n");
    write_skill_file(home_.root(), "secret.txt", "secret\n");
    fs::create_symlink(home_.root() / "secret.txt", skill / "secret-link.txt");
    // Makes a path without any .. that still leaves the skill. up/secret.txt passes the check of
    // its form and has to be caught once the link is resolved.
    fs::create_symlink(home_.root(), skill / "up");
    const std::string id = only_id();
    struct Case {
        std::string resource;
        std::string error;
    };
    // references/../SKILL.md would end up inside the skill and is refused all the same, because ..
    // is not accepted anywhere in a path. The skill.md row expects names to match in case, which
    // needs a case-sensitive file system.
    const Case cases[] = {
        {"", "技能资源路径无效"},
        {"../trim/SKILL.md", "技能资源路径无效"},
        {"references/../SKILL.md", "技能资源路径无效"},
        {"/etc/passwd", "技能资源路径无效"},
        {"./references/guide.md", "技能资源路径无效"},
        {"references\\guide.md", "技能资源路径无效"},
        {"references", "技能文件不是文本文件或超过 512 KiB"},
        {"missing.md", "技能资源不存在"},
        {"secret-link.txt", "技能资源指向目录之外"},
        {"up/secret.txt", "技能资源指向目录之外"},
        {"bad.txt", "无法读取技能文本"},
        {"skill.md", "技能资源不存在"},
    };
    for (const auto& c : cases) {
        const auto reading = read_skill(id, c.resource, std::nullopt, std::nullopt);
        ASSERT_FALSE(reading.ok()) << c.resource;
        EXPECT_EQ(reading.error().message(), c.error) << c.resource;
    }
    // A doubled slash is tolerated, although a leading ./ is not.
    EXPECT_EQ(read_skill(id, std::string("references//guide.md"), std::nullopt, std::nullopt).value()["content"],
              "# Guide\n");
}

TEST_F(SkillReading, ASingleFileSkillOffersOnlyItsOneFile) {
    // Must stay alive until the end of the test, because the later reads have to find the same
    // skill folder as the listing did.
    testing::ScopedEnv kimi_home("KIMI_CODE_HOME", (home_.root() / "kimi").string());
    const std::string text = skill_manifest("notes", "Notes.");
    write_skill_file(home_.root() / "kimi/skills", "notes.md", text);
    write_skill_file(home_.root() / "kimi/skills", "other.txt", "beside\n");
    const Json listed = list_skills(std::string("kimi"), std::nullopt, false).value();
    ASSERT_EQ(listed.size(), 1u);
    const std::string id = listed[0]["id"].get<std::string>();

    // No resource and SKILL.md both give the text of notes.md, though the folder holds no file
    // called SKILL.md.
    for (const std::optional<std::string>& resource : {std::optional<std::string>(), std::optional<std::string>("SKILL.md")}) {
        const Json reading = read_skill(id, resource, std::string("kimi"), std::nullopt).value();
        EXPECT_EQ(reading["content"], text);
        EXPECT_EQ(reading["references"], Json::array());
    }
    // The file beside it exists and is readable, yet it belongs to no skill and is refused as a
    // bad path.
    const auto other = read_skill(id, std::string("other.txt"), std::string("kimi"), std::nullopt);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().message(), "技能资源路径无效");
}

// Knowing an id is not enough to read a skill: the agent and project of the call must make it
// visible again.
TEST_F(SkillReading, ASkillIsReadOnlyWhereItIsVisible) {
    const auto project = testing::write_test_project(Json::array());
    write_skill(project.folder / ".claude/skills/review", "review");
    const Json listed = list_skills(std::string("claude"), project.id, false).value();
    ASSERT_EQ(listed.size(), 1u);
    const std::string id = listed[0]["id"].get<std::string>();
    EXPECT_EQ(listed[0]["source"], "agent-project");
    EXPECT_EQ(listed[0]["sourceLabel"], "claude · 项目");
    EXPECT_TRUE(read_skill(id, std::nullopt, std::string("claude"), project.id).ok());

    // Tries the right project with another agent, then the right agent without the project, then a
    // second foreign agent.
    for (const auto& [agent, project_id] :
         {std::pair<std::optional<std::string>, std::optional<std::string>>{std::string("viz"), project.id},
          {std::string("claude"), std::nullopt},
          {std::string("codex"), project.id}}) {
        const auto reading = read_skill(id, std::nullopt, agent, project_id);
        ASSERT_FALSE(reading.ok());
        EXPECT_EQ(reading.error().message(), kMissing);
    }
    // Removed since it was listed.
    fs::remove_all(project.folder / ".claude/skills/review");
    // The id was valid a moment ago, so this shows that the lookup goes to the disk and not to the
    // earlier listing.
    EXPECT_EQ(read_skill(id, std::nullopt, std::string("claude"), project.id).error().message(), kMissing);
}

TEST_F(SkillReading, TheEntryLimitCutsTheReferencesShortInTheOrderFound) {
    const fs::path skill = user_root() / "many";
    write_skill(skill, "many");
    // Starting at 10000 keeps the names equally long, r10000.md to r14099.md. With the manifest
    // that makes 4101 entries, five more than the limit. Which files are cut depends on the
    // directory order, so the checks look at the count alone.
    for (int i = 0; i < 4100; ++i) testing::write_text(skill / ("r" + std::to_string(10000 + i) + ".md"), "r\n");
    const Json references = read_skill(only_id(), std::nullopt, std::nullopt, std::nullopt).value()["references"];
    // 4096 entries examined; the manifest may be among them and is never listed.
    EXPECT_GE(references.size(), 4095u);
    EXPECT_LE(references.size(), 4096u);
}

TEST_F(SkillReading, TheSelectedSkillParagraphQuotesIdAndNameAsJson) {
    const std::string manifest =
        skill_manifest("cut", "Cuts.", "metadata:\n  display-name: 'The \"best\" cut\\'\n", "Step one.\n");
    write_skill_file(user_root() / "cut", "SKILL.md", manifest);
    const std::string id = only_id();
    const std::string expected = "The user explicitly selected skill \"" + id +
                                 "\" (\"The \\\"best\\\" cut\\\\\") for THIS turn. Its guidance is loaded below; apply "
                                 "it where relevant to their request. This selection does not apply to future turns.\n"
                                 "<selected-skill>\n" +
                                 manifest + "\n</selected-skill>\n";
    EXPECT_EQ(inject_selected_skill(id, std::nullopt, std::nullopt).value(), expected);
    // No selection is a success with an empty text, so a caller can append the result without
    // checking for it.
    EXPECT_EQ(inject_selected_skill(std::nullopt, std::nullopt, std::nullopt).value(), "");
    // Without an id nothing is discovered, so even a bad agent kind does not matter.
    EXPECT_EQ(inject_selected_skill(std::nullopt, std::string("nobody"), std::nullopt).value(), "");
    // An id of the right shape that matches no skill must fail, not quietly give an empty
    // paragraph.
    const auto gone = inject_selected_skill(std::string("user:vantrel:gone:000000000000"), std::nullopt, std::nullopt);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().message(), kMissing);
}

}  // namespace
}  // namespace vantrel::skills
