// search_online_assets against the HTTPS stand-in serving the providers'
// fixture answers: argument checks, provider selection, the exact requests,
// per-provider failures, the day-long answer cache and the stored candidates.

#include "online/stock_search.h"

#include <fstream>
#include <set>
#include <variant>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/process.h"
#include "net/test_seams.h"
#include "online/stock_answer_cache.h"
#include "online/stock_candidates.h"
#include "online/stock_search_args.h"
#include "tests/support/built_programs.h"
#include "tests/support/https_stand_in.h"
#include "tests/support/json_keys.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/scoped_env.h"
#include "tests/support/stand_in_fixtures.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;
using testing::member_names;

// Parsing text keeps numbers as they were written: 5.0 stays a floating-point value and -1 a
// negative one. The cases on integer arguments depend on this difference.
Json parsed_answer(const char* text) { return MUST(parse_json(text)); }

TEST(StockSearchArguments, FirstBrokenRuleInOrder) {
    // "猫" takes three bytes in UTF-8, so this text is 300 bytes long but 100 characters. It is
    // accepted and one more character is refused, which shows that the limit counts characters.
    const std::string hundred_chinese = [] {
        std::string text;
        for (int i = 0; i < 100; ++i) text += "猫";
        return text;
    }();
    // A row without a message must be accepted. Where two rules are broken, the earlier one
    // answers: page 0 with limitPerProvider 5.0 gives the range message for page, not the integer
    // message for the limit. Giving cc0Only for an image is refused even when it is false, and a
    // null orientation is not treated as absent. The longest duration is inclusive: 86400 passes
    // and 86400.5 does not.
    const std::vector<std::pair<Json, std::optional<std::string>>> cases{
        {{{"query", hundred_chinese}, {"kind", "image"}}, std::nullopt},
        {{{"query", hundred_chinese + "猫"}, {"kind", "image"}}, "搜索词需为 1–100 字"},
        {{{"query", " \t "}, {"kind", "image"}}, "搜索词需为 1–100 字"},
        {{{"kind", "image"}}, "缺少字段 query"},
        {{{"query", "cat"}}, "缺少字段 kind"},
        {{{"query", "cat"}, {"kind", "gif"}}, "kind 需为 video/image/audio/music"},
        {parsed_answer(R"({"query":"cat","kind":"image","limitPerProvider":2})"), "分页参数超出范围"},
        {parsed_answer(R"({"query":"cat","kind":"image","limitPerProvider":5.0})"), "分页参数需为整数"},
        {parsed_answer(R"({"query":"cat","kind":"image","page":-1})"), "分页参数需为整数"},
        {parsed_answer(R"({"query":"cat","kind":"image","page":1001})"), "分页参数超出范围"},
        {parsed_answer(R"({"query":"cat","kind":"image","page":0,"limitPerProvider":5.0})"), "分页参数超出范围"},
        {parsed_answer(R"({"query":"cat","kind":"image","orientation":null})"), "orientation 无效"},
        {parsed_answer(R"({"query":"cat","kind":"image","orientation":"diagonal"})"), "orientation 无效"},
        {parsed_answer(R"({"query":"cat","kind":"audio","cc0Only":"yes"})"), "cc0Only 需为布尔值"},
        {parsed_answer(R"({"query":"cat","kind":"image","cc0Only":false})"), "时长与 CC0 筛选目前仅适用于音频"},
        {parsed_answer(R"({"query":"cat","kind":"music","minDuration":30,"maxDuration":10})"), "时长范围无效"},
        {parsed_answer(R"({"query":"cat","kind":"music","minDuration":86400.5})"), "时长筛选无效"},
        {parsed_answer(R"({"query":"cat","kind":"music","maxDuration":-1})"), "时长筛选无效"},
        {parsed_answer(R"({"query":"cat","kind":"music","minDuration":86400})"), std::nullopt},
        {parsed_answer(R"({"query":"cat","kind":"audio","cc0Only":true,"minDuration":1.5,"maxDuration":60})"), std::nullopt},
    };
    for (const auto& [arguments, message] : cases) {
        const Result<void> checked = parse_stock_search_args(arguments);
        if (message) {
            // The assertion must come before error() is read, since there is an error only when
            // the check failed.
            ASSERT_FALSE(checked.ok()) << arguments.dump();
            EXPECT_EQ(checked.error().message(), *message) << arguments.dump();
        } else {
            // GoogleTest evaluates the streamed text only when the expectation fails, so error()
            // is not called on a successful result.
            EXPECT_TRUE(checked.ok()) << arguments.dump() << ": " << checked.error().message();
        }
    }
}

TEST(StockSearchProviders, SelectionChecksSortsAndDropsRepeats) {
    using Providers = std::vector<std::string>;
    // Without "providers" the kind picks them, but an explicit list is not filtered by kind:
    // pexels stays selected for audio. The limit of five applies before repeats are dropped, so
    // six times "pexels" is refused although one name would remain. A null list is an error, not
    // an absent one.
    const std::vector<std::tuple<Json, const char*, std::variant<Providers, std::string>>> cases{
        {Json::object(), "image", Providers{"openverse", "pexels", "pixabay", "unsplash"}},
        {Json::object(), "audio", Providers{"freesound"}},
        {Json::object(), "video", Providers{"pexels", "pixabay"}},
        {parsed_answer(R"({"providers":["unsplash","pexels","pexels"]})"), "image", Providers{"pexels", "unsplash"}},
        {parsed_answer(R"({"providers":["pexels"]})"), "audio", Providers{"pexels"}},
        {parsed_answer(R"({"providers":null})"), "image", std::string("providers 需为数组")},
        {parsed_answer(R"({"providers":[]})"), "image", std::string("请选择 1–5 个平台")},
        {parsed_answer(R"({"providers":["pexels","pexels","pexels","pexels","pexels","pexels"]})"), "image",
         std::string("请选择 1–5 个平台")},
        {parsed_answer(R"({"providers":["pexels",7]})"), "image", std::string("平台名称无效")},
        {parsed_answer(R"({"providers":["Pexels"]})"), "image", std::string("未知素材平台")},
    };
    for (const auto& [arguments, kind, expected] : cases) {
        const auto selected = select_stock_providers(arguments, kind);
        // The alternative held by the variant tells the outcome: a list means success with exactly
        // these names in this order, a string means failure with this message.
        if (const auto* providers = std::get_if<Providers>(&expected)) {
            ASSERT_TRUE(selected.ok()) << arguments.dump();
            EXPECT_EQ(selected.value(), *providers) << arguments.dump();
        } else {
            ASSERT_FALSE(selected.ok()) << arguments.dump();
            EXPECT_EQ(selected.error().message(), std::get<std::string>(expected)) << arguments.dump();
        }
    }
}

// Runs real searches in a temporary home with a project of its own, with the providers' hosts
// played by a local server. Tests change single answers through the server, call search, and then
// look at the returned JSON, the recorded requests and the files written.
class StockSearch : public ::testing::Test {
protected:
    // The skip returns from SetUp and keeps the test body from running, so without the seams no
    // test searches. Otherwise the fixture answers are loaded here, after the members exist, and a
    // test may replace some of them afterwards.
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        testing::serve_fixtures(server, testing::stock_fixture_folder());
    }

    // Adds the project id to the arguments and blocks until the search has finished. The arguments
    // are a parameter of the coroutine, not a capture, so its frame owns them across each
    // suspension.
    Result<Json> search(Json arguments, const std::string& project_id) {
        arguments["projectId"] = project_id;
        return block_on([](Json arguments) -> Task<Result<Json>> {
            co_return co_await search_online_assets(std::move(arguments));
        }(std::move(arguments)));
    }
    Result<Json> search(const char* arguments) { return search(parsed_answer(arguments), project.id); }

    // The requests to one host, as targets.
    std::vector<std::string> targets(const std::string& host) const {
        // Keeps the order of arrival and the encoded form of path and query, so tests can compare
        // exact strings.
        std::vector<std::string> seen;
        for (const auto& request : server.requests())
            if (request.host == host) seen.push_back(request.target);
        return seen;
    }

    std::set<std::string> candidate_files(const testing::TestProject& owner) const {
        std::set<std::string> names;
        std::error_code error;
        // With an error code the iterator of a folder that can't be opened equals the end
        // iterator, so a project without candidates gives an empty set instead of an exception.
        for (const auto& entry : fs::directory_iterator(owner.folder / "stock-candidates", error))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Members are built in this order and destroyed in reverse. The home has to exist before the
    // project is written, and the server before the seams that refer to it, which are then gone
    // before the server is.
    testing::TempHome home;
    testing::StockCredentialGround credentials;
    testing::ScopedEnv pexels{"VANTREL_STOCK_PEXELS_API_KEY", "pexels-key"};
    // The space is deliberate: it shows in the request as "pixabay+key", so the key is encoded
    // like any other query value.
    testing::ScopedEnv pixabay{"VANTREL_STOCK_PIXABAY_API_KEY", "pixabay key"};
    testing::ScopedEnv unsplash{"VANTREL_STOCK_UNSPLASH_API_KEY", "unsplash-key"};
    testing::ScopedEnv freesound{"VANTREL_STOCK_FREESOUND_API_KEY", "freesound-key"};
    testing::TestProject project = testing::write_test_project(Json::array());
    testing::HttpsStandIn server{testing::fixture_hosts(testing::stock_fixture_folder())};
    testing::StandInSeams seams{server};
};

TEST_F(StockSearch, ImagesFromEveryImageProviderInOrderAndCachedForTheNextSearch) {
    const Result<Json> first = search(R"({"query":"cat","kind":"image"})");
    ASSERT_TRUE(first.ok()) << first.error().full_text();
    EXPECT_EQ(member_names(*first), (std::vector<std::string>{"results", "providers", "query", "kind", "page"}));
    std::vector<std::string> order;
    for (const Json& candidate : (*first)["results"]) order.push_back(candidate["provider"]);
    // Results are grouped in the order of the provider table, whichever answer arrives first.
    EXPECT_EQ(order, (std::vector<std::string>{"openverse", "pexels", "pixabay", "unsplash"}));
    EXPECT_EQ((*first)["providers"],
              parsed_answer(R"([{"provider":"openverse","status":"ok","count":1,"nextPage":null},
                         {"provider":"pexels","status":"ok","count":1,"nextPage":null},
                         {"provider":"pixabay","status":"ok","count":1,"nextPage":null},
                         {"provider":"unsplash","status":"ok","count":1,"nextPage":null}])"));
    EXPECT_EQ((*first)["page"], 1u);

    // Returned form: the Part's member order, no download details.
    const Json& unsplash_candidate = (*first)["results"][3];
    // The tracking address, downloadUrl and extension are left out here, and the checks below find
    // them in the stored record of the same candidate.
    EXPECT_EQ(member_names(unsplash_candidate),
              (std::vector<std::string>{"provider", "providerAssetId", "kind", "title", "author", "sourcePage",
                                        "previewUrl", "previewKind", "licenseUrl", "attribution", "duration", "width",
                                        "height", "createdAt", "candidateId", "originalAvailable", "authorPage",
                                        "attributionRequired"}));
    EXPECT_EQ(member_names((*first)["results"][0]).back(), "attributionRequired");
    // The stored record keeps them.
    const Json stored = MUST(read_json_file(project.folder / "stock-candidates" /
                                            (unsplash_candidate["candidateId"].get<std::string>() + ".json")));
    // The record is named after the candidate id and lies in the folder of the project, and it
    // also carries the project id, which loading compares.
    EXPECT_EQ(stored["projectId"], project.id);
    EXPECT_EQ(stored["tracking"], "https://api.unsplash.com/photos/u-1/download?ixid=abc");
    EXPECT_TRUE(stored.contains("downloadUrl"));
    EXPECT_TRUE(stored.contains("extension"));
    const Result<Json> loaded = load_stock_candidate(project.id, unsplash_candidate["candidateId"].get<std::string>());
    ASSERT_TRUE(loaded.ok()) << loaded.error().full_text();
    EXPECT_EQ(*loaded, stored);

    // Again within the day: no request, the same items, new ids and files.
    const std::size_t requests = server.requests().size();
    // One request for each of the four image providers. This count is the base for showing that
    // the later searches send none.
    EXPECT_EQ(requests, 4u);
    const Result<Json> second = search(R"({"query":"cat","kind":"image"})");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(server.requests().size(), requests);
    // Ids are made for each search and are not part of the cached items, so the title repeats
    // while the id does not.
    EXPECT_NE((*second)["results"][0]["candidateId"], (*first)["results"][0]["candidateId"]);
    EXPECT_EQ((*second)["results"][0]["title"], (*first)["results"][0]["title"]);
    // Two searches with four candidates each leave eight files, so the second search adds records
    // and does not replace the first ones.
    EXPECT_EQ(candidate_files(project).size(), 8u);

    // Only projectId changed: the same cache entries.
    const testing::TestProject other = testing::write_test_project(Json::array());
    // The second project gets four files of its own although its answers come from the cache.
    const Result<Json> elsewhere = search(parsed_answer(R"({"query":"cat","kind":"image"})"), other.id);
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(candidate_files(other).size(), 4u);
    const std::string foreign = (*elsewhere)["results"][0]["candidateId"];
    // The id is valid, but its record lies only in the other project's folder, so this project
    // can't find it.
    EXPECT_EQ(load_stock_candidate(project.id, foreign).error().message(), "候选不存在，请先在当前项目搜索素材");
}

TEST_F(StockSearch, TheRequestsCarryEachProvidersQuery) {
    // The same orientation is translated for each provider: "square" becomes "squarish" for
    // Unsplash and stays "square" for Pexels. The limit is not given, so both ask for five items.
    ASSERT_TRUE(search(R"({"query":"red car","kind":"image","orientation":"square","providers":["unsplash","pexels"]})").ok());
    ASSERT_TRUE(search(R"({"query":"cat","kind":"image","page":2,"limitPerProvider":3,"providers":["pixabay"]})").ok());
    // No provider is named, so the music kind selects Freesound.
    ASSERT_TRUE(search(R"({"query":"rain","kind":"music","cc0Only":true,"maxDuration":60})").ok());
    ASSERT_TRUE(search(R"({"query":"sea","kind":"image","providers":["openverse"]})").ok());
    EXPECT_EQ(targets("api.unsplash.com"),
              std::vector<std::string>{
                  "/search/photos?page=1&query=red+car&per_page=5&content_filter=high&orientation=squarish"});
    EXPECT_EQ(targets("api.pexels.com"),
              std::vector<std::string>{"/v1/search?page=1&query=red+car&per_page=5&orientation=square"});
    EXPECT_EQ(targets("pixabay.com"),
              std::vector<std::string>{
                  "/api/?key=pixabay+key&page=2&q=cat&per_page=3&safesearch=true&image_type=photo"});
    // For music the word "music" is added to the query. Decoded, the filter reads
    // license:"Creative Commons 0" duration:[0 TO 60], where the 0 stands in for the minDuration
    // that was not given.
    EXPECT_EQ(targets("freesound.org"),
              std::vector<std::string>{
                  "/apiv2/search/?page=1&query=rain+music&page_size=5&"
                  "fields=id%2Cname%2Cusername%2Curl%2Clicense%2Cduration%2Ctype%2Cpreviews%2Cdownload%2Ctags&"
                  "filter=license%3A%22Creative+Commons+0%22+duration%3A%5B0+TO+60%5D"});
    // The source and the licence are sent although the arguments did not ask for them.
    EXPECT_EQ(targets("api.openverse.org"),
              std::vector<std::string>{"/v1/images/?page=1&q=sea&page_size=5&source=wikimedia&license=cc0"});
    // Pexels takes the bare key in the header and Unsplash needs the "Client-ID " prefix, while
    // Pixabay's key travels in the query checked above.
    for (const auto& request : server.requests()) {
        if (request.host == "api.pexels.com") {
            EXPECT_EQ(request.header("authorization"), "pexels-key");
        }
        if (request.host == "api.unsplash.com") {
            EXPECT_EQ(request.header("authorization"), "Client-ID unsplash-key");
        }
    }
}

TEST_F(StockSearch, ProviderFailuresOnlyFillTheirStatus) {
    server.answer("api.pexels.com", "/v1/search", {.status = 500});
    // The answer is valid JSON with status 200, but "results" is an object where a list is needed,
    // so it must be reported as a format error.
    server.answer("api.unsplash.com", "/search/photos", {.body = R"({"results":{"not":"a list"}})"});
    // Overrides the key set by the fixture, so Pixabay fails for lack of a credential while the
    // other providers are still asked.
    const testing::ScopedEnv no_pixabay("VANTREL_STOCK_PIXABAY_API_KEY", std::nullopt);
    const Result<Json> found = search(R"({"query":"cat","kind":"image"})");
    ASSERT_TRUE(found.ok()) << found.error().full_text();
    // Only Openverse's candidate is left. The search as a whole succeeds, and a failed provider's
    // entry has "error" in place of count and nextPage.
    EXPECT_EQ((*found)["results"].size(), 1u);
    EXPECT_EQ((*found)["providers"],
              parsed_answer(R"([{"provider":"openverse","status":"ok","count":1,"nextPage":null},
                         {"provider":"pexels","status":"error","error":"资源平台返回 HTTP 500"},
                         {"provider":"pixabay","status":"error","error":"此素材来源暂不可用，请尝试其他来源"},
                         {"provider":"unsplash","status":"error","error":"资源平台返回了不匹配的目录格式"}])"));
}

TEST_F(StockSearch, MappingFailuresAndPaging) {
    // Openverse skips what does not map; the others fail whole.
    server.answer("api.openverse.org", "/v1/images/",
                  {.body = R"({"page_count":3,"results":[
                      {"id":"a","source":"flickr","filetype":"jpg","url":"https://upload.wikimedia.org/a.jpg"},
                      {"id":"b","source":"wikimedia","filetype":"gif","url":"https://upload.wikimedia.org/b.gif"}]})"});
    server.answer("api.pexels.com", "/v1/search",
                  {.body = R"({"next_page":"https://api.pexels.com/v1/search?page=2","photos":[{"width":1}]})"});
    // The first page covers five of the six hits, so a second page exists even though this one
    // came back empty.
    server.answer("pixabay.com", "/api/", {.body = R"({"totalHits":6,"hits":[]})"});
    const Result<Json> found = search(R"({"query":"cat","kind":"image","providers":["openverse","pexels","pixabay"]})");
    ASSERT_TRUE(found.ok()) << found.error().full_text();
    EXPECT_TRUE((*found)["results"].empty());
    // Openverse has three pages and this is the first, so nextPage is 2 although neither item
    // could be used. Pexels also announced a next page, but the photo without an id turns its
    // entry into an error, which carries no page.
    EXPECT_EQ((*found)["providers"],
              parsed_answer(R"([{"provider":"openverse","status":"ok","count":0,"nextPage":2},
                         {"provider":"pexels","status":"error","error":"素材缺少 ID"},
                         {"provider":"pixabay","status":"ok","count":0,"nextPage":2}])"));
}

TEST_F(StockSearch, AnExplicitProviderThatDoesNotServeTheKind) {
    const Result<Json> found = search(R"({"query":"cat","kind":"audio","providers":["pexels"]})");
    ASSERT_TRUE(found.ok());
    // The search still succeeds and reports the mismatch in the provider's status, so a caller has
    // to read the statuses and not only the outcome.
    EXPECT_EQ(*found, parsed_answer(R"({"results":[],"providers":[
        {"provider":"pexels","status":"error","error":"该平台不支持此媒体类型"}],"query":"cat","kind":"audio","page":1})"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(StockSearch, TheArgumentsAndTheProjectComeFirst) {
    EXPECT_EQ(search(R"({"query":"","kind":"image"})").error().message(), "搜索词需为 1–100 字");
    // The id has the form of a UUID, but no project was written for it. Only the presence of a
    // message is checked, not its wording.
    EXPECT_EQ(search(parsed_answer(R"({"query":"cat","kind":"image"})"), "9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d")
                  .error()
                  .message()
                  .empty(),
              false);
    EXPECT_EQ(search(R"({"query":"cat","kind":"image","providers":"pexels"})").error().message(), "providers 需为数组");
    // None of the three refusals above may reach a provider.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(StockSearch, TheCacheFileDecides) {
    const Json arguments = parsed_answer(R"({"query":"cat","kind":"image","providers":["openverse"]})");
    ASSERT_TRUE(search(arguments, project.id).ok());
    // The key is computed here from arguments without projectId, while search adds one before it
    // runs. The file is found only because the key ignores that member.
    const fs::path cache = home.data_dir() / "stock-cache" / (stock_cache_key("openverse", arguments) + ".json");
    ASSERT_TRUE(fs::exists(cache));
    const Json entry = MUST(read_json_file(cache));
    EXPECT_EQ(member_names(entry), (std::vector<std::string>{"items", "more", "expiresAt"}));
    // A cached candidate id would give later searches the same id, so it must not be stored here.
    EXPECT_FALSE(entry["items"][0].contains("candidateId"));

    // A corrupt file is ignored and rewritten; a live one without a list fails.
    std::ofstream(cache, std::ios::trunc) << "{not json";
    ASSERT_TRUE(search(arguments, project.id).ok());
    // One request from the first search and one because the corrupt entry could not be used.
    EXPECT_EQ(server.requests().size(), 2u);
    // Reads the entry just rewritten, whose expiresAt still lies ahead, so that only the type of
    // "items" is wrong in the next search.
    Json broken = MUST(read_json_file(cache));
    broken["items"] = "none";
    MUST(write_json_atomically(cache, broken));
    const Result<Json> found = search(arguments, project.id);
    ASSERT_TRUE(found.ok());
    // A live entry with the wrong shape becomes this provider's error and does not cause a new
    // request, as the final count of three confirms.
    EXPECT_EQ((*found)["providers"][0]["error"], "资源缓存格式无效");
    // An expired one is asked again.
    broken["items"] = Json::array();
    // A time this small is long past. The items are a proper list again, so expiry is the only
    // reason left to ask the provider.
    broken["expiresAt"] = 5u;
    MUST(write_json_atomically(cache, broken));
    ASSERT_TRUE(search(arguments, project.id).ok());
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(StockSearch, AStoredCandidateBelongsToItsProject) {
    const Result<Json> found = search(R"({"query":"cat","kind":"image","providers":["openverse"]})");
    ASSERT_TRUE(found.ok());
    const std::string id = (*found)["results"][0]["candidateId"];
    const fs::path file = project.folder / "stock-candidates" / (id + ".json");
    Json stored = MUST(read_json_file(file));
    // The file stays in the right folder under the right name, so only the project id inside the
    // record can cause the refusal.
    stored["projectId"] = "someone else";
    MUST(write_json_atomically(file, stored));
    EXPECT_EQ(load_stock_candidate(project.id, id).error().message(), "候选不属于当前项目");
    // An id that could lead out of the folder is refused for its form, with a different message
    // from that for a missing candidate.
    EXPECT_EQ(load_stock_candidate(project.id, "../x").error().message(), "无效的项目或任务 ID");
}

// The program started by a test inherits the seams: the command line's
// search reaches the stand-in only.
TEST_F(StockSearch, TheProgramSearchesThroughTheSeamsItInherits) {
    const std::string arguments = R"({"projectId":")" + project.id + R"(","query":"cat","kind":"image"})";
    const auto ran = block_on(run_process(
        {.program = testing::kVantrelProgram, .args = {"tool", "search_online_assets", arguments}}));
    // Checks first that the program could be run and then that it exited with success, because its
    // output is parsed as JSON right after.
    ASSERT_TRUE(ran.ok()) << ran.error().full_text();
    ASSERT_TRUE(ran->status.success()) << ran->stderr_bytes;
    const Json printed = MUST(parse_json(ran->stdout_bytes));
    std::vector<std::string> statuses;
    for (const Json& status : printed["providers"])
        statuses.push_back(status["provider"].get<std::string>() + " " + status["status"].get<std::string>());
    EXPECT_EQ(statuses, (std::vector<std::string>{"openverse ok", "pexels ok", "pixabay ok", "unsplash ok"}));
    // The requests arrive at this process's server from the child, one for each provider, so no
    // answer came from a cache or from elsewhere.
    EXPECT_EQ(server.requests().size(), 4u);
}

}  // namespace
}  // namespace vantrel::online
