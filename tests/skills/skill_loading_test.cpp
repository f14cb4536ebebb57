/*
 * Checks how skill folders on disk turn into skill records or issues, from cutting off the front
 * matter to the final discovery result. The front matter cases work on strings alone; the fixture
 * cases write folders under a temporary home, run one discovery for the agent viz and look folders
 * up by manifest path in the two result lists. Files must be in place before discover() runs,
 * because the tests read the result it returned and do not look at the disk again. A refused skill
 * is expected as an issue with an exact message, so rewording an error text fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/hash.h"
#include "base/json.h"
#include "skills/front_matter.h"
#include "skills/skill_discovery.h"
#include "tests/support/skill_files.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::skills {
namespace {

namespace fs = std::filesystem;
using testing::skill_manifest;
using testing::write_skill_file;

// The opening --- must be the first line, with nothing before it but byte order marks. The block
// then ends at the first line that is just --- or ..., with trailing blanks allowed, so an
// indented ---x or a line of four dashes does not close it.
TEST(FrontMatter, SplitsAtTheFirstClosingLine) {
    struct Case {
        std::string text;
        // No value means the text has no front matter and the body is the whole input. That
        // differs from an empty string, which stands for a block opened and closed with nothing
        // between.
        std::optional<std::string> front;  // "unclosed" for the error
        std::string body;
    };
    // In the second row two byte order marks are dropped, the blanks after both marker lines are
    // ignored, and the \r of the inner line stays in the front matter. In the fifth row the block
    // closes at the first ---, so the second one becomes the body.
    const Case cases[] = {
        {"---\na: 1\n---\nbody\n", "a: 1\n", "body\n"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF---  \r\na: 1\r\n...\t\r\nbody", "a: 1\r\n", "body"},
        {"---\n---\n", "", ""},
        {"---\na: 1\n---", "a: 1\n", ""},
        {"--- \nx: |\n  ---x\n---\n---\n", "x: |\n  ---x\n", "---\n"},
        {"no front matter\n---\n", std::nullopt, "no front matter\n---\n"},
        {" ---\na: 1\n---\n", std::nullopt, " ---\na: 1\n---\n"},
        {"", std::nullopt, ""},
        {"---\na: 1\n", "unclosed", ""},
        {"---", "unclosed", ""},
        {"---\na: 1\n----\n", "unclosed", ""},
    };
    for (const auto& c : cases) {
        const auto split = split_front_matter(c.text);
        // An empty optional compares unequal to the literal, so rows without front matter go on to
        // the success checks below.
        if (c.front == "unclosed") {
            ASSERT_FALSE(split.ok()) << c.text;
            EXPECT_EQ(split.error().message(), "YAML frontmatter 未闭合");
            continue;
        }
        ASSERT_TRUE(split.ok()) << c.text;
        EXPECT_EQ(split->front_matter, c.front) << c.text;
        EXPECT_EQ(split->body, c.body) << c.text;
    }
}

// GoogleTest builds a new fixture object for each test, so home_ and the folders written under it
// are not shared between tests.
class SkillLoading : public ::testing::Test {
protected:
    fs::path user_root() const { return home_.data_dir() / "skills"; }
    // Calls value() unchecked because discovery as a whole has to succeed even when folders are
    // refused; those come back in issues, not as a failed result.
    SkillDiscovery discover() { return discover_skills(std::string("viz"), std::nullopt).value(); }

    testing::TempHome home_;
};

// One folder per case in the user root; a case expects either an issue with
// its manifest's path, or a record.
TEST_F(SkillLoading, EachRejectedSkillGivesItsIssueAndBoundariesPass) {
    // Rows that expect an error leave the later members at their defaults, since the loop moves on
    // before comparing them.
    struct Case {
        std::string folder;
        std::string manifest;
        std::string error;  // empty: loaded
        std::string name = {};
        std::string description = {};
        bool allow_automatic = true;
    };
    // The longest name and description that still load. The rows with one letter more, 129 and
    // 4097, must become issues.
    const std::string name_128(128, 'n');
    const std::string description_4096(4096, 'd');
    const std::string exact_size_head = skill_manifest("big", "Fits.");
    // Pads the file to exactly 512 * 1024 = 524288 bytes, counting the front matter too. The
    // size-over row adds a single byte and has to be refused.
    const std::string exact_size = exact_size_head + std::string(524'288 - exact_size_head.size(), 'x');
    // Values are judged after YAML typing. The name 123 is a number and counts as missing, and the
    // escape \t in a quoted name is a real tab by the time it is checked. Plain true, True and
    // TRUE switch automatic use off under three key spellings, while a quoted "true" or yes is
    // text and leaves it on. For the shown name, display-name beats displayName whatever their
    // order; a blank one falls back to name, but one that is not text, like 7, lets displayName
    // step in.
    const Case cases[] = {
        {"name-128", skill_manifest(name_128, "Long name."), "", name_128, "Long name."},
        {"name-129", skill_manifest(name_128 + "n", "Too long."), "技能 name 无效"},
        {"name-slash", skill_manifest("\"a/b\"", "Slash."), "技能 name 无效"},
        {"name-quote", skill_manifest("'a\"b'", "Quote."), "技能 name 无效"},
        {"name-control", skill_manifest("\"a\\tb\"", "Tab."), "技能 name 无效"},
        {"name-c1-control", skill_manifest("\"a\\x85b\"", "NEL."), "技能 name 无效"},
        {"name-number", skill_manifest("123", "Numeric."), "技能缺少 name"},
        {"name-blank", skill_manifest("'   '", "Blank."), "技能缺少 name"},
        {"name-missing", "---\ndescription: No name.\n---\n", "技能缺少 name"},
        {"no-front-matter", "# Title\nJust text.\n", "技能缺少 name"},
        {"description-4096", skill_manifest("long", description_4096), "", "long", description_4096},
        {"description-4097", skill_manifest("longer", description_4096 + "d"), "技能 description 过长"},
        {"description-missing", "---\nname: quiet\n---\nBody line.\n", "技能缺少 description"},
        {"description-blank", skill_manifest("blank", "\"\""), "技能缺少 description"},
        {"size-exact", exact_size, "", "big", "Fits."},
        {"size-over", exact_size + "x", "技能文件不是文本文件或超过 512 KiB"},
        {"invalid-utf8", skill_manifest("bad", "Bytes \xC3\x28 here."), "无法读取技能文本"},
        {"unclosed", "---\nname: open\ndescription: Never closed.\n", "YAML frontmatter 未闭合"},
        {"invalid-yaml", "---\nname: [open\ndescription: x\n---\n", "技能 YAML 格式无效"},
        {"type-native", skill_manifest("native", "Native.", "type: subagent\n"),
         "此技能类型 subagent 需要原生 Agent 执行，暂不作为文本指导加载"},
        {"type-inline", skill_manifest("inline", "Inline.", "type: inline\n"), "", "inline", "Inline."},
        {"type-number", skill_manifest("typed", "Typed.", "type: 3\n"), "", "typed", "Typed."},
        {"disabled-true", skill_manifest("manual", "Manual.", "disable-model-invocation: true\n"), "", "manual",
         "Manual.", false},
        {"disabled-camel", skill_manifest("camel", "Camel.", "disableModelInvocation: True\n"), "", "camel", "Camel.",
         false},
        {"disabled-snake", skill_manifest("snake", "Snake.", "disable_model_invocation: TRUE\n"), "", "snake",
         "Snake.", false},
        {"disabled-string", skill_manifest("string", "String.", "disable-model-invocation: \"true\"\n"), "", "string",
         "String.", true},
        {"disabled-yes", skill_manifest("yes", "Yes.", "disable-model-invocation: yes\n"), "", "yes", "Yes.", true},
        {"display", skill_manifest("plain", "Plain.",
                                   "metadata:\n  displayName: Second\n  display-name: First\n"
                                   "  display-description: Shown.\n"),
         "", "First", "Shown."},
        {"display-blank", skill_manifest("plain2", "Plain.", "metadata:\n  display-name: ' '\n  displayName: Later\n"),
         "", "plain2", "Plain."},
        {"display-camel", skill_manifest("plain3", "Plain.", "metadata:\n  display-name: 7\n  displayName: Later\n"),
         "", "Later", "Plain."},
        {"bom-crlf", "\xEF\xBB\xBF---\r\nname: crlf\r\ndescription: Windows lines.\r\n...\r\nBody\r\n", "", "crlf",
         "Windows lines."},
        {"untrimmed", skill_manifest("' spaced '", "' Kept as written. '"), "", " spaced ", " Kept as written. "},
    };
    // The folders are written together and discovered once, so the test also shows that a refused
    // skill does not stop its neighbours from loading.
    for (const auto& c : cases) write_skill_file(user_root() / c.folder, "SKILL.md", c.manifest);
    const SkillDiscovery discovery = discover();

    for (const auto& c : cases) {
        const fs::path manifest = user_root() / c.folder / "SKILL.md";
        // Points into discovery, which is const and outlives the loop; null means that no issue
        // names this manifest.
        const Json* issue = nullptr;
        for (const Json& candidate : discovery.issues)
            if (candidate["path"] == manifest.string()) issue = &candidate;
        const SkillRecord* record = nullptr;
        for (const SkillRecord& skill : discovery.skills)
            if (skill.manifest == manifest) record = &skill;
        if (!c.error.empty()) {
            ASSERT_NE(issue, nullptr) << c.folder;
            EXPECT_EQ((*issue)["error"], c.error) << c.folder;
            // A refused skill must not also appear as a record, so both lists are checked for the
            // folder.
            EXPECT_EQ(record, nullptr) << c.folder;
            continue;
        }
        // The issue's text joins the message so that an unexpected refusal shows its reason.
        EXPECT_EQ(issue, nullptr) << c.folder << ": " << (issue ? issue->dump() : "");
        ASSERT_NE(record, nullptr) << c.folder;
        EXPECT_EQ(record->record["name"], c.name) << c.folder;
        EXPECT_EQ(record->record["description"], c.description) << c.folder;
        EXPECT_EQ(record->record["allowAutomatic"], c.allow_automatic) << c.folder;
    }
}

TEST_F(SkillLoading, AUserSkillRecordHasItsIdLayoutAndNoAgent) {
    const fs::path manifest = testing::write_skill(user_root() / "trim", "trim", "Trims silence.");
    const SkillDiscovery discovery = discover();
    ASSERT_EQ(discovery.skills.size(), 1u);
    // The id ends in the first 12 hex digits of the SHA-256 of the manifest's path, so the same
    // skill in another place gets another id.
    const Json expected = {
        {"id", "user:vantrel:trim:" + sha256_hex(manifest.native()).substr(0, 12)},
        {"name", "trim"},
        {"skillName", "trim"},
        {"description", "Trims silence."},
        {"version", 1u},
        {"source", "user"},
        {"sourceLabel", "Vantrel 用户"},
        {"agent", nullptr},
        {"allowAutomatic", true},
        {"directory", (user_root() / "trim").string()},
        {"manifest", manifest.string()},
    };
    // Comparing the serialized text also pins the order of the members and how the numbers are
    // written, which readers of the record may see.
    EXPECT_EQ(to_compact_json(discovery.skills[0].record), to_compact_json(expected));
    EXPECT_FALSE(discovery.skills[0].single_file);
}

// What counts is where a link leads, not what the target holds: both outside files are well
// formed, and the outside policy would even permit implicit use.
TEST_F(SkillLoading, LinksOutsideTheSkillFolderAreRefused) {
    const fs::path outside = home_.root() / "outside";
    write_skill_file(outside, "SKILL.md", skill_manifest("elsewhere", "Lives elsewhere."));
    write_skill_file(outside, "openai.yaml", "policy:\n  allow_implicit_invocation: true\n");
    fs::create_directories(user_root() / "linked");
    fs::create_symlink(outside / "SKILL.md", user_root() / "linked" / "SKILL.md");
    testing::write_skill(user_root() / "policy-linked", "policy-linked");
    fs::create_directories(user_root() / "policy-linked" / "agents");
    fs::create_symlink(outside / "openai.yaml", user_root() / "policy-linked" / "agents" / "openai.yaml");
    // A link that stays inside the folder is fine.
    write_skill_file(user_root() / "inner-link", "real.md", skill_manifest("inner-link", "Linked inside."));
    // A relative target is resolved from the folder that holds the link, so this leads to
    // inner-link/real.md.
    fs::create_symlink("real.md", user_root() / "inner-link" / "SKILL.md");

    const SkillDiscovery discovery = discover();
    ASSERT_EQ(discovery.issues.size(), 2u) << discovery.issues;
    EXPECT_EQ(discovery.issues[0]["path"], (user_root() / "linked" / "SKILL.md").string());
    EXPECT_EQ(discovery.issues[0]["error"], "SKILL.md 指向技能目录之外");
    // A refused policy file is reported under the skill's SKILL.md, because the whole skill is
    // dropped and not just its policy.
    EXPECT_EQ(discovery.issues[1]["path"], (user_root() / "policy-linked" / "SKILL.md").string());
    EXPECT_EQ(discovery.issues[1]["error"], "技能 policy 指向目录之外");
    ASSERT_EQ(discovery.skills.size(), 1u);
    // The record carries the resolved file, not the link's own path, so a lookup by SKILL.md would
    // miss this skill.
    EXPECT_EQ(discovery.skills[0].manifest, user_root() / "inner-link" / "real.md");
}

// Just a plain false under policy turns automatic use off. Other readable content leaves it on,
// while a policy file that cannot be parsed or is too large rejects the skill.
TEST_F(SkillLoading, ThePolicyFileCanOnlyForbidImplicitUse) {
    struct Case {
        std::string folder;
        std::string policy;
        std::string error;  // empty: loaded
        bool allow_automatic = true;
    };
    // The quoted 'false' and the word no are texts, not booleans, so neither forbids anything. The
    // last row is 512 KiB plus one byte of comment signs, so its size alone is at fault.
    const Case cases[] = {
        {"forbids", "policy:\n  allow_implicit_invocation: false\n", "", false},
        {"forbids-capital", "policy:\n  allow_implicit_invocation: False\n", "", false},
        {"allows", "policy:\n  allow_implicit_invocation: true\n", "", true},
        {"string-false", "policy:\n  allow_implicit_invocation: 'false'\n", "", true},
        {"word-no", "policy:\n  allow_implicit_invocation: no\n", "", true},
        {"not-a-mapping", "policy: [allow_implicit_invocation]\n", "", true},
        {"empty", "", "", true},
        {"invalid", "policy: {\n", "openai.yaml 格式无效"},
        {"too-large", std::string(524'289, '#'), "技能文件不是文本文件或超过 512 KiB"},
    };
    for (const auto& c : cases) {
        testing::write_skill(user_root() / c.folder, c.folder);
        write_skill_file(user_root() / c.folder, "agents/openai.yaml", c.policy);
    }
    // A folder in the policy file's place is no policy file.
    testing::write_skill(user_root() / "policy-folder", "policy-folder");
    // Creates openai.yaml itself as a directory. This folder is not among the rows and is covered
    // by the count at the end.
    fs::create_directories(user_root() / "policy-folder" / "agents" / "openai.yaml");

    const SkillDiscovery discovery = discover();
    for (const auto& c : cases) {
        const fs::path manifest = user_root() / c.folder / "SKILL.md";
        // Catches a skill that is in neither list, for which the two loops below would check
        // nothing.
        bool found = false;
        for (const Json& issue : discovery.issues) {
            if (issue["path"] != manifest.string()) continue;
            found = true;
            // For a row that should load, error is empty, so an unexpected issue fails here and
            // prints its text.
            EXPECT_EQ(issue["error"], c.error) << c.folder;
        }
        for (const SkillRecord& skill : discovery.skills) {
            if (skill.manifest != manifest) continue;
            found = true;
            EXPECT_TRUE(c.error.empty()) << c.folder;
            EXPECT_EQ(skill.record["allowAutomatic"], c.allow_automatic) << c.folder;
        }
        EXPECT_TRUE(found) << c.folder;
    }
    // Nine rows plus policy-folder make ten results, so nothing is lost or reported twice.
    EXPECT_EQ(discovery.skills.size() + discovery.issues.size(), std::size(cases) + 1);
}

TEST_F(SkillLoading, AFolderNameThatIsNotUtf8IsRefusedEvenWithAName) {
    // The escape ends after FF because n is not a hex digit. The byte FF cannot occur in UTF-8,
    // and the valid name in the manifest does not make up for it. The file system must accept such
    // bytes in names.
    testing::write_skill(user_root() / "bad\xFFname", "fine");
    const SkillDiscovery discovery = discover();
    ASSERT_EQ(discovery.issues.size(), 1u);
    EXPECT_EQ(discovery.issues[0]["error"], "技能名称无效");
    EXPECT_TRUE(discovery.skills.empty());
}

}  // namespace
}  // namespace vantrel::skills
