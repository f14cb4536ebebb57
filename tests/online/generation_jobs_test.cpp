// Generation job records and the request origin: the parameter card, who
// asked for a job, and where records are kept.

#include "online/generation_jobs.h"

#include <fstream>

#include <gtest/gtest.h>

#include "store/agent_workspace.h"
#include "tests/support/scoped_env.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

// Runs the job-record functions against a throwaway home and a stored test project. The fixture
// clears the two agent environment variables, so each test starts outside an agent's process and
// opts in with its own ScopedEnv. The agent cases read the running request from a file in the
// project's agent workspace, which the fixture writes on demand. Results are mostly compared as
// dumped JSON, so the order of the fields counts as well as their values.
constexpr const char* kRequest = "5f0c1d2e-3a4b-4c5d-8e9f-0a1b2c3d4e5f";

class GenerationJobs : public ::testing::Test {
protected:
    // The directory comes first because an ofstream doesn't create one, and a failed open would
    // drop the text without an error. The text is written unchanged, so the caller decides whether
    // it ends in a newline.
    void write_active_request(const std::string& text) {
        const fs::path workspace = store::agent_workspace_dir(project.id).value();
        fs::create_directories(workspace);
        std::ofstream(workspace / "active-request-id") << text;
    }
    // Folds success and failure into one string, so a single comparison covers both. A card starts
    // with a brace and a failure with "error: ", so the two can't be confused.
    std::string card_outcome(Json arguments) {
        arguments["projectId"] = project.id;
        const auto card = prepare_media_generation(arguments);
        return card.ok() ? card->dump() : "error: " + card.error().message();
    }

    // Members are built from the top down, so the home is in place and both variables are set
    // aside before the project is written.
    testing::TempHome home;
    testing::ScopedEnv no_kind{"VANTREL_AGENT_KIND", std::nullopt};
    testing::ScopedEnv no_request{"VANTREL_AGENT_REQUEST_ID", std::nullopt};
    testing::TestProject project = testing::write_test_project(Json::array());
};

TEST_F(GenerationJobs, ParameterCard) {
    const std::string card_tail =
        R"(,"source":{"origin":"manual"},"awaitingUser":true,"instructions":"A parameter card is shown in the Vantrel )"
        R"(conversation. Wait for the user to select parameters and submit. This call does not charge or create a )"
        R"(generation job. Do not call a paid generation tool for the same draft."})";
    const std::string head = R"({"ui":"vantrel.media-generation.v1","projectId":")" + project.id + R"(",)";
    // The source argument holds a valid request id, yet the card says manual: the card doesn't
    // take its origin from the caller's hint. The blanks around the prompt survive, so it isn't
    // trimmed.
    EXPECT_EQ(card_outcome({{"mediaType", "video"}, {"prompt", " sea "}, {"source", {{"requestId", kRequest}}}}),
              head + R"("mediaType":"video","prompt":" sea ")" + card_tail);
    EXPECT_EQ(card_outcome({{"mediaType", "music"}}), head + R"("mediaType":"music","prompt":"")" + card_tail);
    EXPECT_EQ(card_outcome({{"mediaType", "Image"}}), "error: 未知生成类型");
    EXPECT_EQ(card_outcome(Json::object()), "error: 缺少字段 mediaType");
    // 12000 is the last length accepted and 12001 the first refused.
    EXPECT_TRUE(card_outcome({{"mediaType", "image"}, {"prompt", std::string(12000, 'p')}}).starts_with("{"));
    EXPECT_EQ(card_outcome({{"mediaType", "image"}, {"prompt", std::string(12001, 'p')}}), "error: 描述过长");
    // Calls the function directly because card_outcome would overwrite the projectId. The id has
    // the form of a UUID, but no project was written under it.
    EXPECT_EQ(prepare_media_generation(Json{{"projectId", "0b7c6f3e-1d2a-4c5b-8e9f-000000000000"},
                                            {"mediaType", "image"}})
                  .ok(),
              false);
    EXPECT_FALSE(fs::exists(project.folder / "generation-jobs")) << "nothing is written";

    // In an agent's process the card names the running request.
    const testing::ScopedEnv kind("VANTREL_AGENT_KIND", "viz");
    write_active_request(std::string(kRequest) + "\n");
    const Json card = prepare_media_generation(Json{{"projectId", project.id}, {"mediaType", "image"}}).value();
    EXPECT_EQ(card["source"].dump(),
              R"({"origin":"agent","requestId":")" + std::string(kRequest) + R"(","toolCallId":""})");
}

TEST_F(GenerationJobs, RequestOrigin) {
    // Left open after toolCallId, so each row appends the quoted value and the closing brace.
    const std::string agent = R"({"origin":"agent","requestId":")" + std::string(kRequest) + R"(","toolCallId":)";
    struct Case {
        const char* name;
        std::optional<std::string> kind;
        std::optional<std::string> file;
        std::optional<std::string> variable;
        Json hint;
        std::string expected;
    };
    // With kind unset the hint decides. With it set, even to an empty string, the request id comes
    // from the file or the variable, and the hint supplies just the tool call id, as the "t" row
    // shows. A tool call id above 200 bytes is emptied, not shortened.
    const std::vector<Case> cases{
        {"no hint", std::nullopt, std::nullopt, std::nullopt, Json(), R"({"origin":"manual"})"},
        {"a hint", std::nullopt, std::nullopt, std::nullopt, {{"requestId", kRequest}, {"toolCallId", "call-1"}},
         agent + R"("call-1"})"},
        {"a hint with white space", std::nullopt, std::nullopt, std::nullopt,
         {{"requestId", std::string("\u3000") + kRequest + " "}}, agent + R"(""})"},
        {"a tool call id of 201 bytes", std::nullopt, std::nullopt, std::nullopt,
         {{"requestId", kRequest}, {"toolCallId", std::string(201, 'c')}}, agent + R"(""})"},
        {"a tool call id of 200 bytes", std::nullopt, std::nullopt, std::nullopt,
         {{"requestId", kRequest}, {"toolCallId", std::string(200, 'c')}},
         agent + "\"" + std::string(200, 'c') + "\"}"},
        {"a request id that is no UUID drops the tool call", std::nullopt, std::nullopt, std::nullopt,
         {{"requestId", "req-1"}, {"toolCallId", "call-1"}}, R"({"origin":"manual"})"},
        {"agent: the active request", "", std::string(kRequest) + "\n", std::nullopt,
         {{"requestId", "5f0c1d2e-0000-4c5d-8e9f-0a1b2c3d4e5f"}, {"toolCallId", "t"}}, agent + R"("t"})"},
        {"agent: the variable", "viz", std::nullopt, kRequest, Json(), agent + R"(""})"},
        {"agent: neither, whatever the hint", "viz", std::nullopt, std::nullopt, {{"requestId", kRequest}},
         R"({"origin":"manual"})"},
    };
    for (const Case& c : cases) {
        const testing::ScopedEnv kind("VANTREL_AGENT_KIND", c.kind);
        const testing::ScopedEnv variable("VANTREL_AGENT_REQUEST_ID", c.variable);
        // Removes the file an earlier row wrote; otherwise the last two rows would still find an
        // active request.
        fs::remove_all(store::agent_workspace_dir(project.id).value());
        if (c.file) write_active_request(*c.file);
        EXPECT_EQ(resolve_request_origin(project.id, c.hint).dump(), c.expected) << c.name;
    }
}

TEST_F(GenerationJobs, RecordFilesAndListing) {
    // The key is given in upper case and the file name comes out in lower case, so both spellings
    // of a UUID lead to one record.
    const auto path = locate_generation_job_file(project.id, "5F0C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F");
    ASSERT_TRUE(path.ok()) << path.error().full_text();
    EXPECT_EQ(*path, project.folder / "generation-jobs" / (std::string(kRequest) + ".json"));
    // Locating creates the folder but not the record.
    EXPECT_TRUE(fs::is_directory(project.folder / "generation-jobs"));
    EXPECT_FALSE(fs::exists(*path));
    EXPECT_FALSE(locate_generation_job_file(project.id, "not-a-key").ok());

    EXPECT_TRUE(list_generation_job_records(project.id)->empty());
    std::ofstream(*path) << R"({"requestKey":"5F0C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F"})";
    // Neither JSON by content nor by extension: the single entry expected below shows that the
    // listing passes it over.
    std::ofstream(project.folder / "generation-jobs" / "stray.txt") << "not json";
    const auto records = list_generation_job_records(project.id);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0]["requestKey"], "5F0C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F");
}

}  // namespace
}  // namespace vantrel::online
