/*
 * Checks the way from command-line options to the JSON arguments of a tool. flag_argument_key
 * turns an option name into a property key, build_tool_arguments converts the option's text by
 * that property's declared type, and read_cli_input reads a document from a path or from standard
 * input. Document members come first and flags are added after them; the expected revision goes in
 * at top level or inside a plan, as the schema allows. A last test covers the command schemas.
 * Failures are compared by exact message, and in places by whether a cause is attached.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "cli/cli_command_schemas.h"
#include "cli/tool_arguments_from_options.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::cli {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::TempDir;
using vantrel::testing::write_text;

// This is 8 × 1024 × 1024 bytes. The tests write exactly this size and one byte more, so it must
// equal the limit that read_cli_input applies.
constexpr std::size_t kEightMiB = 8'388'608;

Json parse_arguments(std::string_view text) { return MUST(parse_json(text)); }

// The properties of a schema with one member per kind of conversion.
const Json& sample_properties() {
    // Static, so the returned reference stays valid after the call, including where it serves as a
    // default argument. untyped has no type and oddType has a number for one; both show the
    // fallback to plain text.
    static const Json properties = parse_arguments(R"({
        "clipId": {"type": "string"}, "assetId": {"type": "string"}, "label": {"type": "string"},
        "count": {"type": "integer"}, "ratio": {"type": "number"}, "tags": {"type": "array"},
        "patch": {"type": "object"}, "enabled": {"type": "boolean"}, "untyped": {}, "oddType": {"type": 5},
        "dryRunMode": {"type": "string"}
    })");
    return properties;
}

TEST(FlagArgumentKey, DerivesCamelCaseKeys) {
    // The whole names job, clip and asset gain Id, so asset and asset-id meet in one key.
    // Otherwise a hyphen is dropped and the next letter capitalised: dry-run-mode becomes
    // dryRunMode, and the empty part in a--b adds nothing. Capitalising follows Unicode, and one
    // letter can become two, as ß turns into SS.
    const std::pair<const char*, const char*> cases[] = {
        {"job", "jobId"},         {"clip", "clipId"},        {"asset", "assetId"},  {"asset-id", "assetId"},
        {"dry-run-mode", "dryRunMode"}, {"a--b", "aB"},      {"x-", "x"},           {"-x", "X"},
        {"label", "label"},       {"project-Id", "projectId"}, {"job-id", "jobId"}, {"x-ßa", "xSSa"},
        {"a-éb-Ωc", "aÉbΩc"},      {"a-1b", "a1b"},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(flag_argument_key(name), key) << name;
}

TEST(FlagArgumentKey, ReservedOptionsAreSeventeen) {
    int count = 0;
    for (const char* name : {"project", "expect-revision", "input", "json", "full", "pretty", "fields", "limit",
                             "offset", "from", "to", "dry-run", "wait", "timeout", "output", "help", "version"}) {
        EXPECT_TRUE(is_reserved_option(name)) << name;
        ++count;
    }
    EXPECT_EQ(count, 17);
    // Names are compared in the form typed on the command line: project is reserved, while the key
    // form projectId is not.
    for (const char* name : {"bin-dir", "query", "group", "clip", "projectId"}) EXPECT_FALSE(is_reserved_option(name));
}

struct FlagCase {
    OptionTable options;
    std::string expected;  // compact JSON of the arguments, or the error message
    bool fails = false;
};

TEST(BuildToolArguments, ConvertsFlagsByPropertyType) {
    // std::nullopt stands for an option typed without a value, which means true for a boolean and
    // is an error for the string and array here. Two options that end in the same key, such as
    // asset and asset-id, conflict even without an input document, under the same message as a
    // clash with one.
    const FlagCase cases[] = {
        {{{"clip", "c1"}}, R"({"clipId":"c1"})"},
        {{{"asset-id", "x"}}, R"({"assetId":"x"})"},
        // Flags follow in option-name order, not in the order typed.
        {{{"label", "l"}, {"clip", "c"}}, R"({"clipId":"c","label":"l"})"},
        // A string property takes the text unparsed.
        {{{"label", "42"}}, R"({"label":"42"})"},
        {{{"untyped", "{}"}, {"odd-type", "1"}}, R"({"oddType":"1","untyped":"{}"})"},
        // Numbers are JSON; their type is left to the schema validator.
        {{{"count", "3.5"}}, R"({"count":3.5})"},
        {{{"count", "\"x\""}}, R"({"count":"x"})"},
        {{{"tags", "[1,\"a\"]"}, {"patch", "{\"at\":2}"}}, R"({"patch":{"at":2},"tags":[1,"a"]})"},
        {{{"enabled", std::nullopt}}, R"({"enabled":true})"},
        {{{"enabled", "true"}}, R"({"enabled":true})"},
        {{{"enabled", "false"}}, R"({"enabled":false})"},
        {{{"dry-run-mode", "fast"}}, R"({"dryRunMode":"fast"})"},
        // Reserved options are read elsewhere and never become arguments.
        {{{"limit", "5"}, {"pretty", std::nullopt}, {"project", "p"}, {"output", "o"}}, R"({})"},
        {{{"enabled", "no"}}, "--enabled must be true or false", true},
        {{{"enabled", "TRUE"}}, "--enabled must be true or false", true},
        {{{"label", std::nullopt}}, "--label requires a value", true},
        {{{"tags", std::nullopt}}, "--tags requires a value", true},
        {{{"patch", "{bad"}}, "--patch requires JSON matching its schema", true},
        {{{"nope", "1"}}, "Unknown option --nope; read this command's --help", true},
        {{{"asset", "a"}, {"asset-id", "b"}}, "Parameter assetId is supplied in both input and flags", true},
    };
    for (const auto& c : cases) {
        const auto built = build_tool_arguments(c.options, sample_properties());
        // The first option in the table's order labels the case. begin() needs a table with at
        // least one option, so a case without options cannot be added here.
        const std::string first = c.options.begin()->first;
        if (c.fails) {
            ASSERT_FALSE(built.ok()) << first;
            EXPECT_EQ(built.error().message(), c.expected) << first;
        } else {
            ASSERT_TRUE(built.ok()) << first << ": " << built.error().message();
            EXPECT_EQ(to_compact_json(*built), c.expected) << first;
        }
    }
}

TEST(BuildToolArguments, NumbersKeepTheirKind) {
    // The number's kind follows its text, not the declared type: 3 is stored as unsigned and -2 as
    // a signed integer, although ratio is declared a number.
    const Json built = MUST(build_tool_arguments({{"count", "3"}, {"ratio", "-2"}}, sample_properties()));
    EXPECT_TRUE(built["count"].is_number_unsigned());
    EXPECT_TRUE(built["ratio"].is_number_integer());
    const auto bad = build_tool_arguments({{"patch", "{bad"}}, sample_properties());
    EXPECT_NE(bad.error().cause(), nullptr);
}

TEST(BuildToolArguments, WithoutPropertiesEveryFlagIsUnknown) {
    // A null, an array and an empty object all count as having no properties, so the lookup must
    // not assume an object with members.
    for (const Json& properties : {Json(), Json::array(), Json::object()}) {
        const auto built = build_tool_arguments({{"clip", "c1"}}, properties);
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.error().message(), "Unknown option --clip; read this command's --help");
    }
    EXPECT_EQ(to_compact_json(MUST(build_tool_arguments({}, Json()))), "{}");
}

class InputDocument : public ::testing::Test {
protected:
    // flags is taken by value because the path of the written document is added to it as the input
    // option. The file name is fixed, so a second call in one test replaces the first document.
    Result<Json> build_with_input(const std::string& document, OptionTable flags = {},
                                  const Json& properties = sample_properties()) {
        const fs::path file = dir_.path() / "input.json";
        write_text(file, document);
        flags["input"] = file.string();
        return build_tool_arguments(flags, properties);
    }
    TempDir dir_;
};

TEST_F(InputDocument, KeepsDocumentOrderAndAppendsFlags) {
    const Json built = MUST(build_with_input(R"({"z":1,"a":{"k":2},"reason":"r"})", {{"label", "l"}}));
    EXPECT_EQ(to_compact_json(built), R"({"z":1,"a":{"k":2},"reason":"r","label":"l"})");
}

TEST_F(InputDocument, RefusesWhatIsNotAnObject) {
    for (const char* document : {"[1]", "3", "null", "{bad", ""}) {
        const auto built = build_with_input(document);
        ASSERT_FALSE(built.ok()) << document;
        EXPECT_EQ(built.error().message(), "Input must be a JSON object") << document;
    }
    // Both inputs get the same message and differ in the cause: {bad fails in the parser, whose
    // error is kept, while [1] parses and is refused for its kind.
    EXPECT_NE(build_with_input("{bad").error().cause(), nullptr);
    EXPECT_EQ(build_with_input("[1]").error().cause(), nullptr);
}

TEST_F(InputDocument, FlagAndInputGivingOneKeyConflict) {
    // The clash shows up after clip has become clipId; comparing option names with document keys
    // would miss it.
    const auto built = build_with_input(R"({"clipId":"a"})", {{"clip", "b"}});
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().message(), "Parameter clipId is supplied in both input and flags");
}

TEST_F(InputDocument, ExpectRevision) {
    // The schema decides where the revision goes: a top-level expectedRevision wins, as
    // plan_and_top shows, and a plan property without it sends the revision into the plan. The
    // cases hold pointers to these three values, which must outlive the table.
    const Json plain = parse_arguments(R"({"projectId": {"type": "string"}, "expectedRevision": {"type": "integer"}})");
    const Json plan_only = parse_arguments(R"({"plan": {"type": "object"}})");
    const Json plan_and_top = parse_arguments(R"({"plan": {"type": "object"}, "expectedRevision": {"type": "integer"}})");
    struct Case {
        std::string input;
        std::optional<std::string> revision;
        const Json* properties;
        std::string expected;  // compact arguments or the error message
        bool fails = false;
    };
    // Here -7 is refused as text, with the parse error as its cause, while 0 reads as a number and
    // fails afterwards, hence two messages. A plus sign is accepted, so +7 gives 7. A revision
    // already in the input must match in kind as well as value: 4.0 and the text 4 both conflict
    // with the integer 4.
    const Case cases[] = {
        {R"({"projectId":"p"})", "4", &plain, R"({"projectId":"p","expectedRevision":4})"},
        {"{}", "+7", &plain, R"({"expectedRevision":7})"},
        // An equal revision stays where the input put it.
        {R"({"expectedRevision":4,"a":1})", "4", &plain, R"({"expectedRevision":4,"a":1})"},
        {R"({"expectedRevision":3})", "4", &plain, "Conflicting expectedRevision", true},
        {R"({"expectedRevision":4.0})", "4", &plain, "Conflicting expectedRevision", true},
        {R"({"expectedRevision":"4"})", "4", &plain, "Conflicting expectedRevision", true},
        {"{}", "0", &plain, "Revision must be positive", true},
        {"{}", "-7", &plain, "--expect-revision must be a positive integer", true},
        {"{}", "", &plain, "--expect-revision must be a positive integer", true},
        {"{}", "4.0", &plain, "--expect-revision must be a positive integer", true},
        {"{}", std::nullopt, &plain, "--expect-revision requires a value", true},
        // A plan tool without a top-level revision takes it inside the plan.
        {R"({"plan":{"keep":[]}})", "4", &plan_only, R"({"plan":{"keep":[],"expectedRevision":4}})"},
        {R"({"plan":{"expectedRevision":4}})", "4", &plan_only, R"({"plan":{"expectedRevision":4}})"},
        {R"({"plan":{"expectedRevision":5}})", "4", &plan_only, "Conflicting plan expectedRevision", true},
        {"{}", "4", &plan_only, "--expect-revision requires a plan object in input", true},
        {R"({"plan":[]})", "4", &plan_only, "--expect-revision requires a plan object in input", true},
        {R"({"plan":{}})", "4", &plan_and_top, R"({"plan":{},"expectedRevision":4})"},
    };
    for (const auto& c : cases) {
        const auto built = build_with_input(c.input, {{"expect-revision", c.revision}}, *c.properties);
        const std::string label = c.input + " / " + c.revision.value_or("(none)");
        if (c.fails) {
            ASSERT_FALSE(built.ok()) << label;
            EXPECT_EQ(built.error().message(), c.expected) << label;
        } else {
            ASSERT_TRUE(built.ok()) << label << ": " << built.error().message();
            EXPECT_EQ(to_compact_json(*built), c.expected) << label;
        }
    }
    const auto negative = build_with_input("{}", {{"expect-revision", "-7"}}, plain);
    EXPECT_NE(negative.error().cause(), nullptr);
}

class CliInputFile : public ::testing::Test {
protected:
    // The size is part of the name, so files of different sizes can stand side by side in one
    // test.
    fs::path write_input(std::size_t size, char fill = ' ') {
        const fs::path file = dir_.path() / ("input-" + std::to_string(size));
        write_text(file, std::string(size, fill));
        return file;
    }
    TempDir dir_;
};

TEST_F(CliInputFile, EightMebibytesAreTheLimit) {
    // Exactly 8388608 spaces pass although they are no JSON document: read_cli_input looks at
    // length and encoding and leaves parsing to its caller.
    EXPECT_EQ(MUST(read_cli_input(write_input(kEightMiB).string())).size(), kEightMiB);
    // Refused by its size before reading: the bytes would not even be UTF-8.
    const auto too_long = read_cli_input(write_input(kEightMiB + 1, '\xFF').string());
    ASSERT_FALSE(too_long.ok());
    EXPECT_EQ(too_long.error().message(), "Input exceeds 8 MiB");
}

TEST_F(CliInputFile, UnreadableInputs) {
    const std::string missing = (dir_.path() / "missing.json").string();
    const auto not_found = read_cli_input(missing);
    ASSERT_FALSE(not_found.ok());
    // A file that is not there is unreadable like any other, by its path.
    EXPECT_EQ(not_found.error().message(), "Cannot read input: " + missing);
    // full_text puts the cause after the message, here the system's text for ENOENT, while message
    // alone gives the path.
    EXPECT_EQ(not_found.error().full_text(), "Cannot read input: " + missing + ": " + Error::from_errno(ENOENT).message());

    const auto directory = read_cli_input(dir_.path().string());
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.error().message(), "Cannot read input: " + dir_.path().string());
    EXPECT_NE(directory.error().cause(), nullptr);

    const fs::path latin1 = dir_.path() / "latin1.json";
    write_text(latin1, "{\"a\":\"\xE9\"}");
    const auto invalid = read_cli_input(latin1.string());
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().message(), "Cannot read input: " + latin1.string());
    EXPECT_EQ(invalid.error().full_text(),
              "Cannot read input: " + latin1.string() + ": stream did not contain valid UTF-8");
}

TEST_F(CliInputFile, EndlessDeviceStopsAtTheLimit) {
    // Its size reads as zero, so only the bounded read keeps it from filling memory.
    const auto endless = read_cli_input("/dev/zero");
    ASSERT_FALSE(endless.ok());
    EXPECT_EQ(endless.error().message(), "Input exceeds 8 MiB");
}

// Standard input redirected from a file for the length of one test.
class CliInputStdin : public CliInputFile {
protected:
    void TearDown() override {
        // saved_ stays at -1 when nothing was redirected, and then there is nothing to restore.
        // Otherwise the old descriptor has to come back, because later tests in this process share
        // standard input.
        if (saved_ >= 0) {
            ::dup2(saved_, STDIN_FILENO);
            ::close(saved_);
        }
    }
    Result<std::string> read_stdin_from(const fs::path& file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // This is EXPECT because a failing ASSERT returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_GE(fd, 0);
        // Saved on the first call only; a second call would otherwise keep the first call's file
        // in place of the real standard input. After dup2, standard input holds the file by
        // itself, so fd can be closed.
        if (saved_ < 0) saved_ = ::dup(STDIN_FILENO);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
        return read_cli_input("-");
    }
    int saved_ = -1;
};

TEST_F(CliInputStdin, ReadsUntilTheEndOrPastTheLimit) {
    EXPECT_EQ(MUST(read_stdin_from(write_input(kEightMiB, 'a'))).size(), kEightMiB);
    const auto too_long = read_stdin_from(write_input(kEightMiB + 1, 'a'));
    ASSERT_FALSE(too_long.ok());
    EXPECT_EQ(too_long.error().message(), "Input exceeds 8 MiB");

    const fs::path latin1 = dir_.path() / "latin1.json";
    write_text(latin1, "\xE9");
    const auto invalid = read_stdin_from(latin1);
    ASSERT_FALSE(invalid.ok());
    // From standard input the decoding error comes bare, without the path and the words that a
    // named file gets in front.
    EXPECT_EQ(invalid.error().message(), "stream did not contain valid UTF-8");

    write_text(latin1, R"({"a":1})");
    EXPECT_EQ(MUST(read_stdin_from(latin1)), R"({"a":1})");
}

TEST(CliCommandSchemas, EightCommandsWithProjectAndRevision) {
    // projectId and expectedRevision follow the command's own properties and are not required.
    // Comparing the compact text fixes that order too.
    const Json clip_patch = *cli_command_schema({"clip", "patch"});
    EXPECT_EQ(to_compact_json(clip_patch),
              R"({"type":"object","properties":{"clipId":{"type":"string"},"patch":{"type":"object"},)"
              R"("reason":{"type":"string"},"projectId":{"type":"string"},)"
              R"("expectedRevision":{"type":"integer","minimum":1}},"required":["clipId","patch"],)"
              R"("additionalProperties":false})");
    EXPECT_EQ(to_compact_json((*cli_command_schema({"job", "wait"}))["properties"]["kind"]),
              R"({"enum":["local","generation","stock"]})");
    EXPECT_EQ(to_compact_json((*cli_command_schema({"timeline", "patch"}))["properties"]["operations"]),
              R"({"type":"array","items":{"type":"object"}})");
    EXPECT_EQ(to_compact_json((*cli_command_schema({"job", "list"}))["required"]), "[]");
    EXPECT_EQ(to_compact_json((*cli_command_schema({"asset", "show"}))["required"]), "[]");

    std::size_t schemas = 0;
    for (const char* group : {"job", "asset", "clip", "timeline"}) {
        for (std::string_view command : cli_commands_of_group(group)) {
            const auto schema = cli_command_schema({group, std::string(command)});
            ASSERT_TRUE(schema) << group << " " << command;
            const Json& properties = (*schema)["properties"];
            // Stepping back from end() needs a schema with at least one property.
            EXPECT_EQ(std::prev(properties.end()).key(), "expectedRevision");
            ++schemas;
        }
    }
    EXPECT_EQ(schemas, 8u);
    // One word, three words and a group outside the four above all give no schema.
    EXPECT_FALSE(cli_command_schema({"clip"}));
    EXPECT_FALSE(cli_command_schema({"clip", "show", "x"}));
    EXPECT_FALSE(cli_command_schema({"project", "show"}));
    EXPECT_TRUE(cli_commands_of_group("project").empty());
}

}  // namespace
}  // namespace vantrel::cli
