// Caption highlights asked of the hosted model on the cloud stand-in: the
// request, the checks of the project before it, the reading of replies and
// failures, and the store transaction after it.

#include "agent/caption_highlights.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "net/test_seams.h"
#include "tests/support/chat_completions_route.h"
#include "tests/support/online/cloud_test_ground.h"
#include "tests/support/store/captioned_project.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/text_files.h"

namespace vantrel::agent {
namespace {

namespace fs = std::filesystem;
using testing::chat_completion_error;
using testing::chat_completion_text;
using testing::ChatCompletionReply;

// Twenty-one characters, and the first twenty of them.
constexpr const char* kLongText = "甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌";
constexpr const char* kTwentyChars = "甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉";

// c2 starts out with stored highlights and with the older "highlight" key. A successful run
// therefore shows whether both are cleared from a caption the reply does not mention.
Json three_captions() {
    Json second = testing::caption_entry("c2", "第二句没有重点", 1.0);
    second["highlights"] = Json::array({"旧"});
    second["highlight"] = true;
    return Json::array({testing::caption_entry("c1", "这是关键的一句"), second,
                        testing::caption_entry("c3", kLongText, 2.0)});
}

// Caption id → highlights of the captions that have them, or the error.
std::string highlights_of(const Result<Json>& document) {
    // Success and failure both become one string, so a case table can hold either kind of outcome
    // in a single expected field.
    if (!document.ok()) return "error: " + document.error().message();
    Json found = Json::object();
    for (const Json& caption : (*document)["timeline"]["captions"]) {
        if (caption.contains("highlight")) return "a caption kept the older key";
        if (caption.contains("highlights")) found[caption["id"].get<std::string>()] = caption["highlights"];
    }
    return to_compact_json(found);
}

class HostedCaptionHighlights : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so the missing model setup
        // and project are never used.
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        ground.cloud.set_agent_models(
            Json{{"enabled", true}, {"model", "m1"}, {"priceVersion", "p-3"}, {"models", Json::array({{{"id", "m1"}}})}});
        store(three_captions());
    }

    void store(const Json& captions) { folder = testing::write_captioned_project(ground.home, captions); }

    // Revision 1 is that of a freshly stored project. A successful run moves it to 2, so a second
    // call on the same project has to pass 2, or store the captions again first.
    Result<Json> highlight(std::string agent = "viz", std::uint64_t revision = 1) {
        return block_on(highlight_captions(testing::kProjectId, revision, std::move(agent)));
    }

    struct ReplyCase {
        const char* name;
        ChatCompletionReply reply;
        std::string expected;
    };

    // Each reply to a question about a fresh copy of the three captions.
    void run_cases(const std::vector<ReplyCase>& cases) {
        // Requests are counted from here, so the check after the loop covers only these cases.
        const std::size_t asked = chat.requests().size();
        for (const ReplyCase& c : cases) {
            // Without a fresh copy, a case that succeeds would leave the project at revision 2 and
            // the next call, still passing 1, would fail for the wrong reason.
            store(three_captions());
            chat.queue_reply(c.reply);
            EXPECT_EQ(highlights_of(highlight()), c.expected) << c.name;
        }
        // Exactly one request per case: neither an unusable reply nor a service failure leads to a
        // second question.
        EXPECT_EQ(chat.requests().size(), asked + cases.size());
    }

    // Declaration order matters: the route and the account need the cloud in ground, and token_env
    // needs the token. Destruction runs in reverse, so the environment is restored before the
    // cloud goes away.
    testing::CloudTestGround ground;
    testing::ChatCompletionsRoute chat{ground.cloud};
    const std::string token = ground.cloud.add_account(Json{{"name", "user"}});
    testing::ScopedEnv token_env{"VANTREL_CLOUD_TOKEN", token};
    fs::path folder;
};

TEST_F(HostedCaptionHighlights, AsksTheHostedModelAndStoresItsPhrases) {
    // The array sits between other words, which the reader has to skip.
    chat.queue_reply(chat_completion_text(R"(好的：[{"id":"c1","phrases":["关键"]}] 以上)"));
    const Result<Json> document = highlight();
    EXPECT_EQ(highlights_of(document), R"({"c1":["关键"]})");
    ASSERT_TRUE(document.ok());
    EXPECT_EQ((*document)["lastAction"], "自动画重点");
    EXPECT_TRUE(json_values_equal((*document)["revision"], Json(2u)));
    // The returned document has to equal the one on disk, not just resemble it in its highlights.
    EXPECT_TRUE(json_values_equal(testing::read_stored_document(folder), *document));

    ASSERT_EQ(chat.bodies().size(), 1u);
    const Json body = chat.bodies()[0];
    std::vector<std::string> keys;
    for (const auto& item : body.items()) keys.push_back(item.key());
    // The vector comparison covers order as well as names, so an extra, missing or moved member
    // fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"model", "stream", "vantrel_request_id", "messages", "vantrel_price_version"}));
    EXPECT_EQ(body["model"], "m1");
    EXPECT_EQ(body["stream"], false);
    EXPECT_TRUE(parse_uuid(body["vantrel_request_id"].get<std::string>()));
    EXPECT_EQ(body["vantrel_price_version"], "p-3");
    EXPECT_EQ(to_compact_json(body["messages"][0]["role"]), R"("user")");
    // The prompt is compared word for word. Captions follow in timeline order with id and text
    // only; c2's old highlights are not sent.
    EXPECT_EQ(body["messages"][0]["content"],
              "以下是视频字幕，每行格式为「id: 文本」。请为最值得强调的句子挑出句内的关键词或短语（金句、核心观点、关键结论里的关键词），要求：\n"
              "1. 每个短语必须是该行文本中连续出现的原文片段，2~12 个字；\n"
              "2. 每行最多 3 个短语；只挑不超过三成的行，宁缺毋滥；\n"
              "3. 只返回 JSON 数组，格式 [{\"id\":\"行id\",\"phrases\":[\"短语1\",\"短语2\"]}]，不要输出其他任何内容。\n"
              "\n"
              "c1: 这是关键的一句\n"
              "c2: 第二句没有重点\n"
              "c3: 甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌");
    EXPECT_EQ(chat.authorizations()[0], "Bearer " + token);

    // The first run stored revision 2, so this one passes 2. Its reply names only c2, which shows
    // that a run replaces the highlights of the whole project instead of adding to them.
    chat.queue_reply(chat_completion_text(R"([{"id":"c2","phrases":["二句"]}])"));
    EXPECT_EQ(highlights_of(highlight("viz", 2)), R"({"c2":["二句"]})") << "c1 loses its phrases";
    EXPECT_NE(chat.bodies()[1]["vantrel_request_id"], body["vantrel_request_id"]) << "a new id per question";
}

TEST_F(HostedCaptionHighlights, ReadingTheReply) {
    // Both phrases occur in c3, so length alone separates them: 21 characters against 20. The
    // limit counts characters, not bytes, since the twenty kept here take 60 bytes in UTF-8.
    const std::string long_phrases =
        std::string(R"([{"id":"c3","phrases":[")") + kLongText + R"(",")" + kTwentyChars + R"("]}])";
    // Two errors are told apart: brackets around something unparsable give the format error, while
    // a reply with no array or no usable phrase gives the other. In "] 没有 [" the brackets are in
    // the wrong order, so it counts as no array. All five phrases of the "first three" case occur
    // in c1, so only the limit drops the last two.
    const std::vector<ReplyCase> cases{
        {"an empty array", chat_completion_text("[]"), "error: 模型未返回有效重点，请重试"},
        {"no array at all", chat_completion_text("] 没有 ["), "error: 模型未返回有效重点，请重试"},
        {"an id naming no caption", chat_completion_text(R"([{"id":"c9","phrases":["关键"]}])"),
         "error: 模型未返回有效重点，请重试"},
        {"phrases that are not a list", chat_completion_text(R"([{"id":"c1","phrases":"关键"}])"),
         "error: 模型未返回有效重点，请重试"},
        {"bracketed text that is not JSON", chat_completion_text("结果：[关键, 一句]"),
         "error: 模型返回格式无效，请重试"},
        {"phrases dropped and one trimmed",
         chat_completion_text(R"([{"id":"c1","phrases":["不在其中","   ",7," 关键 ",null]}])"), R"({"c1":["关键"]})"},
        {"twenty characters at most", chat_completion_text(long_phrases),
         std::string(R"({"c3":[")") + kTwentyChars + R"("]})"},
        {"the first three of five",
         chat_completion_text(R"([{"id":"c1","phrases":["这是","关键","的一句","一句","是关"]}])"),
         R"({"c1":["这是","关键","的一句"]})"},
        {"a later element replaces an earlier",
         chat_completion_text(R"([{"id":"c1","phrases":["关键"]},{"id":"c1","phrases":["一句"]}])"),
         R"({"c1":["一句"]})"},
        {"an element without a kept phrase replaces nothing",
         chat_completion_text(R"([{"id":"c1","phrases":["关键"]},{"id":"c1","phrases":["无"]},"x"])"),
         R"({"c1":["关键"]})"},
    };
    run_cases(cases);
}

TEST_F(HostedCaptionHighlights, FailuresOfTheService) {
    // The service's own message is passed on when the error is an object holding one; a plain
    // string such as "busy" gives the general text. The last two cases are status 200 and still
    // fail, for want of text content.
    const std::vector<ReplyCase> cases{
        {"a failure with the service's message", chat_completion_error(500, "额度不足"), "error: 额度不足"},
        {"a failure without one", {.status = 500, .body = R"({"error":"busy"})"}, "error: 模型请求失败"},
        {"an HTML page", {.status = 502, .body = "<html>bad gateway</html>", .content_type = "text/html"},
         "error: 云服务响应无效"},
        {"content that is not a text", testing::chat_completion_content(Json::array()), "error: 模型未返回有效内容"},
        {"no choices", {.status = 200, .body = R"({"choices":[]})"}, "error: 模型未返回有效内容"},
    };
    run_cases(cases);
}

TEST_F(HostedCaptionHighlights, TheHostedRoadByAgentValue) {
    for (const char* agent : {"", "api", "goose", "builtin"}) {
        store(three_captions());
        chat.queue_reply(chat_completion_text(R"([{"id":"c1","phrases":["关键"]}])"));
        EXPECT_EQ(highlights_of(highlight(agent)), R"({"c1":["关键"]})") << agent;
    }
    // The match is case-sensitive. The project is at revision 2 by now and the call passes 1, yet
    // the agent error is the one reported, and the count below stays at the loop's four.
    EXPECT_EQ(highlights_of(highlight("Codex")), "error: 不支持的 Agent");
    EXPECT_EQ(chat.requests().size(), 4u);
}

TEST_F(HostedCaptionHighlights, NothingIsAskedOfACaptionlessProject) {
    struct Case {
        Json captions;
        const char* expected;
    };
    // An empty list means nothing was transcribed, while a null list and a caption without text
    // are reported as malformed documents.
    const std::vector<Case> cases{
        {Json::array(), "error: 请先转录文稿"},
        {Json(), "error: 缺少数组 captions"},
        {Json::array({Json{{"id", "c1"}}}), "error: 缺少字段 text"},
    };
    for (const Case& c : cases) {
        store(c.captions);
        EXPECT_EQ(highlights_of(highlight()), c.expected) << c.captions.dump();
        EXPECT_EQ(highlights_of(highlight("codex")), c.expected) << "before the road is chosen";
    }
    // This looks at all requests to the cloud, not just chat ones, so even a model lookup before
    // the caption check would fail it.
    EXPECT_TRUE(ground.cloud.requests().empty());
}

TEST_F(HostedCaptionHighlights, LoginAndRevisionFailuresChangeNothing) {
    const std::string stored = testing::read_text(folder / "project.json");
    {
        // nullopt removes the variable for this block only; the fixture's valid token is back once
        // the block ends, which the last call below relies on.
        const testing::ScopedEnv no_login("VANTREL_CLOUD_TOKEN", std::nullopt);
        EXPECT_EQ(highlights_of(highlight()), "error: 请先登录 Vantrel 账户");
        EXPECT_TRUE(ground.cloud.requests().empty());
    }
    {
        const testing::ScopedEnv unknown("VANTREL_CLOUD_TOKEN", "token-nobody-issued");
        EXPECT_EQ(highlights_of(highlight()), "error: invalid or missing token");
    }
    // With a valid login and a usable reply, the stale revision 0 against the stored 1 is all that
    // can fail.
    chat.queue_reply(chat_completion_text(R"([{"id":"c1","phrases":["关键"]}])"));
    EXPECT_EQ(highlights_of(highlight("viz", 0)), "error: 项目已被其他操作更新，请刷新后重试");
    // The file is compared as text after all three failures, so even a rewrite with equal content
    // but other formatting would show.
    EXPECT_EQ(testing::read_text(folder / "project.json"), stored);
}

}  // namespace
}  // namespace vantrel::agent
