/*
 * Drives the command-line program as a child process and checks what it prints, its exit status
 * and what it leaves on disk. The base fixture supplies a temporary home with no project chosen by
 * the environment; the derived one imports a clip, and its helpers read project.json straight from
 * disk, so a command's answer can be compared with what was stored. A successful edit raises the
 * project's revision, so tests read it again before the next edit. Later tests cover exports,
 * which run FFmpeg, report progress on standard error and must stop it on a timeout or an
 * interrupt.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "base/json.h"
#include "base/result.h"
#include "tests/support/built_programs.h"
#include "tests/support/file_openings.h"
#include "tests/support/imported_clip.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_ffmpeg.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/working_directory.h"

namespace vantrel::testing {
namespace {

// Text that does not parse is recorded as a failure but does not stop the test; the caller then
// works on a default Json.
Json parsed_output(const std::string& text) {
    auto value = parse_json(text);
    EXPECT_TRUE(value.ok()) << text;
    return value.ok() ? *value : Json();
}

// The run failed with exactly one error document on standard error.
void expect_failure(const Finished& finished, int status, const std::string& code, const std::string& message) {
    EXPECT_EQ(finished.status, status) << finished.err;
    EXPECT_EQ(finished.out, "");
    const Json error = parsed_output(finished.err);
    EXPECT_EQ(error.value("code", ""), code) << finished.err;
    EXPECT_EQ(error.value("message", ""), message) << finished.err;
    // find gives the first line feed, so equality with the last index proves there is just one and
    // that it ends the text. For empty text both sides wrap to npos and agree; the parse above is
    // what catches a missing document.
    EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << "one line";
}

Json succeeded(const Finished& finished) {
    EXPECT_EQ(finished.status, 0) << finished.err;
    // The same first-is-last test as in expect_failure. Indented output has many lines, so a run
    // with --pretty cannot go through this helper.
    EXPECT_EQ(finished.out.find('\n'), finished.out.size() - 1) << "one JSON text and a line feed";
    return parsed_output(finished.out);
}

class StructuredCli : public ::testing::Test {
protected:
    TempHome home_;
    // With the variable cleared, a project can only come from a flag or the working directory,
    // whatever the shell that started the tests had set.
    ScopedEnv no_project_{"VANTREL_PROJECT", std::nullopt};
};

TEST_F(StructuredCli, WordsAloneAnswerHelpAndDiscovery) {
    struct Case {
        std::vector<std::string> args;
        std::string key;  // a key of the printed document
    };
    // The first three spellings must reach the same top-level document. Each further word narrows
    // the answer: help lists groups, help project lists commands, and help project list describes
    // one command with its inputSchema.
    const Case cases[] = {
        {{"help"}, "groups"},
        {{"cli"}, "groups"},
        {{"--help"}, "groups"},
        {{"help", "project"}, "commands"},
        {{"help", "project", "list"}, "inputSchema"},
        {{"install", "--help"}, "description"},
        {{"tools", "list"}, "paging"},
        {{"tools", "schema", "get_project"}, "inputSchema"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const Finished finished = run_program(c.args);
        const Json document = succeeded(finished);
        EXPECT_TRUE(document.contains(c.key)) << finished.out;
    }
}

TEST_F(StructuredCli, VersionDocumentComesBeforeEverythingElse) {
    // The second command line would be complete without --version, yet the version must win. It
    // also prints the same compact JSON although --json is absent there.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version", "--json"},
                                                 std::vector<std::string>{"project", "list", "--version"}}) {
        const Finished finished = run_program(args);
        EXPECT_EQ(finished.status, 0);
        EXPECT_EQ(finished.out, "{\"name\":\"vantrel\",\"version\":\"0.10.15\",\"apiVersion\":1}\n");
    }
}

TEST_F(StructuredCli, ListsArePagedAndPrettyOutputIsIndented) {
    const Json listed = succeeded(run_program({"project", "list"}));
    // The temporary home holds no projects yet, so an empty list still has to carry its full
    // paging record rather than leave it out.
    EXPECT_EQ(listed, parsed_output(R"({"items":[],"paging":{"total":0,"offset":0,"returned":0,"hasMore":false}})"));
    const Finished pretty = run_program({"project", "list", "--pretty"});
    EXPECT_EQ(pretty.status, 0);
    // The line feed and two spaces before the key show real indentation; compact output would have
    // the key right after the brace.
    EXPECT_NE(pretty.out.find("\n  \"items\": []"), std::string::npos) << pretty.out;
}

TEST_F(StructuredCli, DoctorRunsWithoutAScope) {
    const Json report = succeeded(run_program({"doctor", "--json"}));
    EXPECT_TRUE(report.is_object()) << report;
}

TEST_F(StructuredCli, InstalledLauncherRunsThisProgram) {
    const auto bin = home_.root() / "bin";
    const Json installed = succeeded(run_program({"install", "--bin-dir", bin.string(), "--json"}));
    EXPECT_EQ(installed["path"], (bin / "vantrel").string());
    // The runtime is reported with symbolic links resolved, so the expected path is made canonical
    // too; otherwise a build directory reached through a link would fail the comparison.
    EXPECT_EQ(installed["runtime"], std::filesystem::canonical(kVantrelProgram).string());
    // The launcher is run by a shell, as a user would run it. Single quotes keep a path with
    // spaces in one piece, and the output goes to a file because std::system returns only a
    // status.
    const std::string command = "'" + (bin / "vantrel").string() + "' --version --json > '" +
                                (home_.root() / "version.json").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_text(home_.root() / "version.json"),
              "{\"name\":\"vantrel\",\"version\":\"0.10.15\",\"apiVersion\":1}\n");
    // Other commands know --timeout, as the usage cases below show, but install accepts only its
    // own options and names the one it refuses.
    expect_failure(run_program({"install", "--timeout", "5"}), 2, "INVALID_ARGUMENT", "Unknown install option --timeout");
}

// One project imported from a real two-second clip: one clip on one track.
class StructuredCliProject : public StructuredCli {
protected:
    void SetUp() override {
        clip_ = make_video_clip(media_.path() / "clip.mp4");
        project_ = import_clip(clip_);
        // Fatal on purpose: when SetUp fails this way the test body is skipped, so no test runs
        // with an empty project id.
        ASSERT_FALSE(project_.empty());
    }
    // Appends the project to a copy of the arguments, so the command's words stay in front. Tests
    // that need no project, or choose one in another way, call run_program directly.
    Finished cli(std::vector<std::string> args) {
        args.push_back("--project");
        args.push_back(project_);
        return run_program(args);
    }
    // Reads the file afresh on each call, so a call made after an edit sees its result. It also
    // opens project.json in this process, which matters where openings are counted.
    Json project_document() const {
        return parsed_output(read_text(home_.data_dir() / "projects" / folder_name() / "project.json"));
    }
    // Finds the folder by the id stored in its project.json, so nothing depends on how folders are
    // named. Entries without that file are skipped. With no match the result is empty, and paths
    // built from it point at the projects directory itself.
    std::string folder_name() const {
        for (const auto& entry : std::filesystem::directory_iterator(home_.data_dir() / "projects"))
            if (std::filesystem::exists(entry.path() / "project.json") &&
                parsed_output(read_text(entry.path() / "project.json"))["id"] == project_)
                return entry.path().filename().string();
        return {};
    }
    std::filesystem::path project_folder() const { return home_.data_dir() / "projects" / folder_name(); }
    std::uint64_t revision() const { return project_document()["revision"].get<std::uint64_t>(); }
    Json first_clip() const { return project_document()["timeline"]["clips"][0]; }
    // Puts a command's JSON input in the media directory, outside the project folder, so preparing
    // input does not touch the project under test.
    std::filesystem::path write_input(const std::string& name, const Json& value) const {
        const auto path = media_.path() / name;
        write_text(path, to_compact_json(value));
        return path;
    }

    TempDir media_;
    std::filesystem::path clip_;
    std::string project_;
};

TEST_F(StructuredCliProject, ProjectShowPrintsASummaryAndFullPrintsTheWholeDocument) {
    const Json summary = succeeded(cli({"project", "show"}));
    std::vector<std::string> keys;
    // Json keeps keys in the order they were printed, so the comparison fixes the order of the
    // summary's keys as well as their names.
    for (const auto& [key, value] : summary.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "revision", "lastAction", "duration", "assetCount",
                                              "assetIds", "trackCount", "clipCount", "captionCount"}));
    EXPECT_EQ(summary["id"], project_);
    EXPECT_EQ(summary["clipCount"], 1);
    // The encoded length need not be exactly two seconds; anything from 1.95 to 2.05 is accepted.
    EXPECT_NEAR(summary["duration"].get<double>(), 2.0, 0.05);

    const Json full = succeeded(cli({"project", "show", "--full"}));
    EXPECT_TRUE(full.contains("timeline"));
    EXPECT_FALSE(full.contains("history"));

    const Json selected = succeeded(cli({"project", "show", "--fields", "timeline.fps,id"}));
    EXPECT_EQ(selected.size(), 2u);
    // A dotted path is not unfolded into nested objects: it becomes one key spelled as requested,
    // and keys follow the order of the flag, so timeline.fps comes before id.
    EXPECT_EQ(selected.begin().key(), "timeline.fps");

    const Json timeline = succeeded(cli({"timeline", "show"}));
    EXPECT_EQ(timeline.size(), 3u);
    EXPECT_EQ(timeline["projectId"], project_);
    EXPECT_TRUE(timeline["timeline"].is_object());
}

TEST_F(StructuredCliProject, ClipEditsNeedTheCurrentRevisionAndDryRunsWriteNothing) {
    const Json clip = first_clip();
    const std::string clip_id = clip["id"].get<std::string>();
    // Stays valid through the two refusals and the dry run, because none of them may raise the
    // revision. The first real edit makes it stale.
    const std::string current = std::to_string(revision());

    expect_failure(cli({"clip", "patch", "--clip", clip_id, "--patch", R"({"label":"x"})", "--expect-revision", "99"}),
                   3, "REVISION_CONFLICT", "Project changed; read project show again before editing");
    // The revision is right this time, so the refusal comes from the edit itself and exits with 1,
    // while the conflict above exits with 3.
    expect_failure(cli({"clip", "patch", "--clip", clip_id, "--patch", R"({"muted":true})", "--expect-revision", current}),
                   1, "OPERATION_FAILED", "Cannot patch clip field muted");

    Json second = clip;
    second["id"] = "second-clip";
    // The imported clip ends at about two seconds, so a copy placed at 5 does not overlap it. The
    // new id keeps the two apart.
    second["at"] = 5.0;
    const auto input = write_input("clip.json", Json{{"clip", second}});
    const Json dry = succeeded(cli({"clip", "add", "--input", input.string(), "--expect-revision", current, "--dry-run"}));
    // clipCount is the count the edit would give, 2, while revision is still the current one.
    EXPECT_EQ(dry, parsed_output(R"({"valid":true,"dryRun":true,"projectId":")" + project_ + R"(","revision":)" + current +
                          R"(,"operations":1,"clipCount":2})"));
    EXPECT_EQ(std::to_string(revision()), current) << "a dry run writes nothing";

    // The same input and revision as in the dry run now succeed, which would fail with a conflict
    // had the dry run stored anything.
    const Json added = succeeded(cli({"clip", "add", "--input", input.string(), "--expect-revision", current}));
    EXPECT_EQ(project_document()["timeline"]["clips"].size(), 2u) << added;
    // Without --reason the edit is stored under this default text; the patch below passes a
    // reason, which takes its place.
    EXPECT_EQ(project_document()["lastAction"], "CLI timeline edit");

    // The add raised the revision, so it has to be read again here; passing current would be
    // refused as a conflict.
    const Json patched = succeeded(cli({"clip", "patch", "--clip", "second-clip", "--patch", R"({"label":"later"})",
                                        "--expect-revision", std::to_string(revision()), "--reason", "rename"}));
    (void)patched;
    EXPECT_EQ(succeeded(cli({"clip", "show", "--clip", "second-clip"}))["label"], "later");
    EXPECT_EQ(project_document()["lastAction"], "rename");

    expect_failure(cli({"clip", "show", "--clip", "nosuch"}), 1, "OPERATION_FAILED", "Clip does not exist");
    succeeded(cli({"clip", "remove", "--clip", "second-clip", "--expect-revision", std::to_string(revision())}));
    EXPECT_EQ(project_document()["timeline"]["clips"].size(), 1u);
}

TEST_F(StructuredCliProject, OwnCommandsReadTheProjectOnce) {
    // The edit takes the lock before its one read, and the change is made
    // to what that read found.
    FileOpenings openings(project_folder(), "project.json");
    struct Case {
        std::vector<std::string> args;
        bool writes;
    };
    // Building this table opens project.json as well, once or more for each first_clip() call.
    // Those openings are dropped by the first take() in the loop.
    const Case cases[] = {
        {{"clip", "show", "--clip", first_clip()["id"].get<std::string>()}, false},
        {{"clip", "patch", "--clip", first_clip()["id"].get<std::string>(), "--patch", R"({"label":"dry"})", "--dry-run"},
         false},
        {{"clip", "patch", "--clip", first_clip()["id"].get<std::string>(), "--patch", R"({"label":"once"})"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const std::uint64_t before = revision();
        std::vector<std::string> args = c.args;
        // The revision is also passed to clip show, which only reads, so checking it must not cost
        // a second read there either.
        args.insert(args.end(), {"--expect-revision", std::to_string(before)});
        // Empties the count after revision() has opened the file from this process. The second
        // take() must come right after the command, before revision() is called again, or the
        // test's own reads would be counted.
        openings.take();
        succeeded(cli(args));
        EXPECT_EQ(openings.take(), 1);
        // A stored edit raises the revision by exactly one; the show and the dry run leave it
        // alone.
        EXPECT_EQ(revision(), c.writes ? before + 1 : before);
        EXPECT_FALSE(std::filesystem::exists(project_folder() / "project.json.lock"));
    }
    // Only the last case writes, so the label "dry" must not have reached the file.
    EXPECT_EQ(first_clip()["label"], "once");
}

TEST_F(StructuredCliProject, TimelineApplyDryRunChecksWithoutCallingTheTool) {
    const Json document = project_document();
    // The project's own timeline is sent back unchanged, so the input is known to be acceptable
    // and the answer depends only on the dry run.
    const auto input = write_input("timeline.json", Json{{"timeline", document["timeline"]}, {"reason", "check"}});
    const std::string current = std::to_string(revision());
    const Json dry = succeeded(cli({"timeline", "apply", "--input", input.string(), "--expect-revision", current, "--dry-run"}));
    EXPECT_EQ(dry, parsed_output(R"({"valid":true,"dryRun":true,"projectId":")" + project_ + R"(","revision":)" + current +
                          R"(,"clipCount":1})"));
    EXPECT_EQ(std::to_string(revision()), current);
}

TEST_F(StructuredCliProject, PlanDryRunOnlyChecksAndTranscriptsPageByTime) {
    const auto asset_id = project_document()["assets"][0]["id"].get<std::string>();
    // Neighbouring segments share their boundaries, 0.8 and 1.4, so that the time range asked for
    // below touches all three.
    const Json segments = Json::parse(
        R"([{"start":0,"end":0.8,"text":"one"},{"start":0.8,"end":1.4,"text":"two"},{"start":1.4,"end":2,"text":"three"}])");
    const auto transcript = write_input("transcript.json", Json{{"transcript", Json{{"segments", segments}}}});
    const Json ingested = succeeded(cli({"transcript", "import", "--asset", asset_id, "--input", transcript.string()}));
    const std::string transcript_id = ingested["id"].get<std::string>();

    // The first segment ends at 0.8 and the third starts at 1.4. Merely touching the range does
    // not count, so only the second is returned, and total is 1 because it counts matches rather
    // than the whole transcript.
    const Json shown = succeeded(cli({"transcript", "show", "--asset", asset_id, "--from", "0.8", "--to", "1.4"}));
    ASSERT_EQ(shown["utterances"].size(), 1u) << shown;
    // Imported segments have no ids of their own; they are numbered from u1 in order, which is
    // what lets the plan below name u2 and u3.
    EXPECT_EQ(shown["utterances"][0]["id"], "u2");
    EXPECT_EQ(shown["paging"], parsed_output(R"({"total":1,"offset":0,"returned":1,"hasMore":false})"));

    const Json plan = Json::parse(R"({"plan":{"transcriptId":")" + transcript_id + R"(","summary":"s",
        "sections":[{"from":"u2","to":"u3","label":"end","reason":"keep"}]}})");
    const auto plan_file = write_input("plan.json", plan);
    const std::string current = std::to_string(revision());
    const Json checked =
        succeeded(cli({"plan", "apply", "--input", plan_file.string(), "--expect-revision", current, "--dry-run"}));
    EXPECT_TRUE(checked.is_object()) << checked;
    EXPECT_EQ(std::to_string(revision()), current) << "a dry run of a plan never applies it";
    // This file is a valid JSON object but has no plan in it. The revision is current, so the
    // missing plan is what gets refused, as a usage error with status 2.
    expect_failure(cli({"plan", "apply", "--input", transcript.string(), "--expect-revision", current}), 2,
                   "INVALID_ARGUMENT", "--expect-revision requires a plan object in input");
}

TEST_F(StructuredCliProject, SchemaViolationsAreBadArgumentsWhateverTheirWords) {
    // Six providers are more than the schema allows. The message has none of the usual wording of
    // a bad argument, so the class must come from where the check is made, not from its text.
    const Finished finished =
        cli({"stock", "search", "--query", "sea", "--kind", "image", "--providers",
             R"(["openverse","openverse","openverse","openverse","openverse","openverse"])"});
    expect_failure(finished, 2, "INVALID_ARGUMENT", "input.providers has too many items");
    // A dash takes the input from standard input, which is empty here. The expected ending comes
    // from parsing an empty text in this process, so the test follows the parser's wording.
    expect_failure(cli({"project", "rename", "--name", "x", "--expect-revision", "1", "--input", "-"}), 2,
                   "INVALID_ARGUMENT", "Input must be a JSON object: " +
                                           parse_json("").error().full_text());
}

// Every failure of the command line's own checks (options, input, words,
// gates, field selection, the revision precondition) exits 2 whatever its
// words; failures of the work itself keep their class by words.
TEST_F(StructuredCliProject, UsageErrorsAreBadArgumentsWhereverTheyArise) {
    const std::string current = std::to_string(revision());
    const std::string absent = (media_.path() / "absent.json").string();
    // Holds 5 while its case passes 6 on the command line. The two sources contradict each other,
    // which is refused as a usage error rather than reported as a project conflict.
    const std::string revision_five = write_input("revision.json", Json{{"expectedRevision", 5u}}).string();
    const std::string not_an_object = write_input("list.json", Json::array()).string();
    const std::string output_path = write_input("output.json", Json{{"outputPath", "/tmp/a.mp4"}}).string();
    struct Case {
        std::vector<std::string> args;
        bool in_project;  // --project is appended
        std::string message;
    };
    // Each case must fail in the named check, before any work. The text for the absent file comes
    // from ENOENT, so it follows the platform's wording. In the field selections the trailing
    // comma is the fault: "id," splits into id and an empty name.
    const Case cases[] = {
        // Option syntax.
        {{"project", "list", "--limit", "1", "--limit", "2"}, false, "Duplicate option --limit"},
        {{"project", "list", "--pretty=yes"}, false, "--pretty does not accept a value"},
        {{"project", "list", "--"}, false, "Expected a named option"},
        {{"project", "list", "--timeout=-1"}, false, "--timeout must be finite and nonnegative"},
        {{"help", "--timeout", "x"}, false, "--timeout must be a number: invalid float literal"},
        // Words and the command they choose.
        {{"project"}, false, "Use <group> <command>; read --help"},
        {{"project", "frobnicate"}, false, "Unknown command"},
        {{"install", "extra"}, false, "Unknown command"},
        {{"cli", "tool", "run", "x"}, false, "Use tool call <name> --input file.json"},
        {{"tool", "call", "nosuch"}, false, "Unknown tool: nosuch"},
        {{"tools", "x"}, false, "Use tools list or tools schema <name>"},
        {{"tools", "list", "extra"}, false, "Unexpected command arguments"},
        {{"tools", "list", "--dry-run"}, false, "Discovery does not accept --input or --dry-run"},
        {{"tools", "schema"}, false, "tools schema requires one tool name"},
        // Flags and input.
        {{"asset", "show", "--asset", "a", "--asset-id", "b"}, false,
         "Parameter assetId is supplied in both input and flags"},
        {{"project", "list", "--nosuch", "1"}, false, "Unknown option --nosuch; read this command's --help"},
        {{"project", "list", "--input", absent}, false,
         "Cannot read input: " + absent + ": " + Error::from_errno(ENOENT).message()},
        {{"project", "rename", "--input", not_an_object}, true, "Input must be a JSON object"},
        {{"project", "rename", "--name", "x", "--input", revision_five, "--expect-revision", "6"}, true,
         "Conflicting expectedRevision"},
        {{"project", "rename", "--name", "x", "--expect-revision", "0"}, true, "Revision must be positive"},
        {{"export", "start", "--output", "b.mp4", "--input", output_path}, true, "Output supplied twice"},
        {{"job", "wait"}, false, "Missing required parameter: input.jobId"},
        // Gates.
        {{"project", "list", "--output", "x"}, false, "--output requires an image preview or export command"},
        {{"project", "list", "--from", "1"}, false, "--from/--to apply to transcript show/search"},
        {{"clip", "show", "--clip", "x", "--dry-run"}, true, "--dry-run supports timeline, clip edits and story plans"},
        {{"project", "rename", "--name", "x", "--expect-revision", current, "--dry-run"}, true,
         "--dry-run supports timeline, clip edits and story plans"},
        // The revision precondition of edits.
        {{"clip", "patch", "--clip", "x", "--patch", R"({"label":"x"})"}, true,
         "Read project show, then supply --expect-revision or expectedRevision"},
        // Field selection, after a command that changes nothing.
        {{"project", "show", "--fields", "id,"}, true, "Empty field selection"},
        {{"tools", "list", "--fields", "name,"}, false, "Empty field selection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        expect_failure(c.in_project ? cli(c.args) : run_program(c.args), 2, "INVALID_ARGUMENT", c.message);
    }
    // Some cases carry an otherwise complete rename with the current revision, so a check made
    // only after the work would show up here as a raised revision.
    EXPECT_EQ(std::to_string(revision()), current) << "no usage error writes anything";
}

TEST_F(StructuredCliProject, ProjectFolderStandsForItsRegisteredProject) {
    const Json shown = succeeded(run_program({"project", "show", "--project", project_folder().string()}));
    EXPECT_EQ(shown["id"], project_);

    // The copied file still carries the registered project's id but lies in another folder. It
    // must be refused, not quietly resolved to the original project.
    TempDir copy;
    std::filesystem::copy_file(project_folder() / "project.json", copy.path() / "project.json");
    expect_failure(run_program({"project", "show", "--project", copy.path().string()}), 1, "OPERATION_FAILED",
                   "Project directory does not match the registered project");
    {
        // Here the folder is found through the working directory instead of a flag, so the message
        // also says how to choose a project explicitly. The inner scope restores the directory
        // before the next step.
        ScopedWorkingDirectory inside(copy.path());
        expect_failure(run_program({"project", "show"}), 1, "OPERATION_FAILED",
                       "Project directory does not match the registered project; select --project UUID explicitly");
    }
    // The media directory has no project.json, so it names no project at all. That is a bad
    // argument with status 2, unlike the mismatch above, which exits with 1.
    const Finished empty = run_program({"project", "show", "--project", media_.path().string()});
    EXPECT_EQ(empty.status, 2) << empty.err;
    EXPECT_TRUE(parsed_output(empty.err)["message"].get<std::string>().starts_with(
        "--project must be a UUID or project directory: "));

    // Starts one level below project.json, so the program has to search upwards through the parent
    // directories to find the project.
    ScopedWorkingDirectory inside(project_folder() / "media");
    EXPECT_EQ(succeeded(run_program({"project", "show"}))["id"], project_) << "found from the working directory";
}

TEST_F(StructuredCliProject, ExportWaitsForItsJobAndJobListFollowsTheProject) {
    const auto output = media_.path() / "out.mp4";
    // Returns only when the export has ended, so the output file can be measured straight away.
    const Finished exported = cli({"export", "start", "--output", output.string()});
    const Json record = succeeded(exported);
    EXPECT_EQ(record["status"], "done");
    EXPECT_GT(std::filesystem::file_size(output), 0u);
    // Progress goes to standard error, which leaves standard output with the single document that
    // succeeded() requires.
    EXPECT_NE(exported.err.find(R"("status":"running")"), std::string::npos) << exported.err;
    EXPECT_NE(exported.err.find(R"("status":"done")"), std::string::npos) << exported.err;

    const Json all = succeeded(run_program({"job", "list"}));
    ASSERT_EQ(all["items"].size(), 1u) << all;
    const std::string job_id = all["items"][0]["id"].get<std::string>();
    // The job ended in an earlier process, so its record must outlive that run, and waiting for it
    // has to return the stored result instead of hanging.
    const Json waited = succeeded(cli({"job", "wait", "--job", job_id}));
    EXPECT_EQ(waited["status"], "done");
    EXPECT_EQ(succeeded(cli({"job", "show", "--job", job_id, "--wait"}))["status"], "done");

    // A second import of the same clip makes a project of its own with no jobs, so an empty list
    // shows that jobs are filtered by project and not by media.
    const std::string other = import_clip(clip_);
    EXPECT_EQ(succeeded(run_program({"job", "list", "--project", other}))["items"].size(), 0u);
}

TEST_F(StructuredCliProject, TimedOutWaitCancelsTheLocalJob) {
    // Sleeping 120 seconds far outlasts the two-second timeout, so the export cannot end by
    // itself. exec replaces the shell, so the process started as FFmpeg is the sleeping one and no
    // child is left when it is killed.
    ScriptedFfmpeg ffmpeg(media_.path(), "exec sleep 120");
    // Long enough for the export to start its FFmpeg on an unloaded machine.
    const Finished finished = cli({"export", "start", "--output", (media_.path() / "o.mp4").string(), "--timeout", "2"});
    EXPECT_EQ(finished.status, 4) << finished.err;
    // The search starts at size - 2 to step over the final line feed. For "a\nb\n" it starts at 2,
    // finds the line feed at 1 and takes the text from 2, "b\n". With a single line rfind gives
    // npos, and adding 1 wraps to 0, which takes the whole text.
    const std::string last_line = finished.err.substr(finished.err.rfind('\n', finished.err.size() - 2) + 1);
    const Json error = parsed_output(last_line);
    EXPECT_EQ(error["code"], "JOB_TIMEOUT");
    // Only the ending is compared, so the test leaves the wording before it open.
    EXPECT_TRUE(error["message"].get<std::string>().ends_with("; local cancellation requested")) << error;
    // The run has ended, so every FFmpeg it started exists by now; a moment
    // lets a just-spawned one record its id.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(poll_until([&] { return ffmpeg.all_gone(); })) << "no FFmpeg left behind";
}

TEST_F(StructuredCliProject, InterruptedRunReportsCancelledAndKeepsEdits) {
    ScriptedFfmpeg ffmpeg(media_.path(), "exec sleep 120");
    // Spawned directly rather than through cli(), which returns only after the program has ended
    // and so leaves no chance to send a signal.
    SpawnedProgram run({"export", "start", "--project", project_, "--output", (media_.path() / "o.mp4").string()});
    // The signal must wait until an FFmpeg has recorded its id, or it could arrive before there is
    // a job to cancel. Fatal, because front() below needs a recorded id.
    ASSERT_TRUE(poll_until([&] { return !ffmpeg.pids().empty(); }));
    run.signal(SIGINT);
    const Finished finished = run.finish(false);
    // 128 plus the number of SIGINT, 2: the status shells use for a program ended by that signal.
    EXPECT_EQ(finished.status, 130);
    EXPECT_EQ(finished.out, "");
    // Progress lines may come first on standard error, so only the end of the text is compared.
    EXPECT_TRUE(finished.err.ends_with(
        "{\"code\":\"CANCELLED\",\"message\":\"CLI interrupted; cancellation requested for local jobs. Completed "
        "edits remain.\"}\n"))
        << finished.err;
    // Signal 0 delivers nothing and only asks whether the process exists; the call fails once it
    // is gone. It is polled because a process may take a moment to disappear, and one that has
    // ended but was not yet reaped still counts as existing.
    EXPECT_TRUE(poll_until([&] { return ::kill(ffmpeg.pids().front(), 0) != 0; }));
}

TEST_F(StructuredCliProject, FramePreviewsBecomeNewFiles) {
    const auto asset_id = project_document()["assets"][0]["id"].get<std::string>();
    const auto frame = media_.path() / "frame.jpg";
    const Json saved = succeeded(cli({"asset", "frame", "--asset", asset_id, "--seconds", "1", "--output", frame.string()}));
    EXPECT_EQ(saved["path"], frame.string());
    EXPECT_EQ(saved["bytes"], std::filesystem::file_size(frame));
    // Once the picture is in a file, the answer gives only its path and size and does not repeat
    // the image itself.
    EXPECT_FALSE(saved.contains("data"));
    EXPECT_EQ(read_text(frame).substr(0, 2), "\xff\xd8") << "a JPEG";

    // Kept so that the refused second run can be shown to have left every byte alone, not just the
    // file's presence.
    const std::string before = read_text(frame);
    const Finished again = cli({"asset", "frame", "--asset", asset_id, "--seconds", "1", "--output", frame.string()});
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(parsed_output(again.err)["message"].get<std::string>().starts_with(
        "Preview output must be a new file in an existing directory: "));
    EXPECT_EQ(read_text(frame), before) << "the existing file is left alone";

    const Json generated = succeeded(cli({"asset", "frame", "--asset", asset_id, "--seconds", "1"}));
    const std::filesystem::path path = generated["path"].get<std::string>();
    // Without --output the preview goes into the project's own generated folder under a name the
    // program picks, so only the fixed start and the extension are checked.
    EXPECT_EQ(path.parent_path(), project_folder() / "generated");
    EXPECT_TRUE(path.filename().string().starts_with("vantrel-preview-"));
    EXPECT_EQ(path.extension(), ".jpg");
}

}  // namespace
}  // namespace vantrel::testing
