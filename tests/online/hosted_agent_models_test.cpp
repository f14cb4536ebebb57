// The hosted model catalogue from the cloud stand-in, the project's choice
// in hosted-agent.json, the request parameters and the configuration
// options of the built-in agent.

#include "online/hosted_agent_models.h"

#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "net/test_seams.h"
#include "online/cloud_address.h"
#include "tests/support/online/cloud_test_ground.h"
#include "tests/support/store/stored_projects.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

// Beta, the default, stands second in the list, so falling back to the default and falling back to
// the first entry give different answers. The default efforts differ as well, low for alpha and
// medium for beta, and plain has no reasoning at all. Callers get a fresh value and may change it
// freely.
Json catalogue() {
    return parse_json(R"({
        "enabled": true, "model": "beta", "priceVersion": "p-7", "catalogVersion": 3,
        "models": [
            {"id": "alpha", "name": "Alpha", "reasoning": {"supportedEfforts": ["low", "high"], "defaultEffort": "low"}},
            {"id": "beta", "name": "Beta", "reasoning": {"supportedEfforts": ["medium", "high"], "defaultEffort": "medium"}},
            {"id": "plain", "name": "Plain"}
        ]})")
        .value();
}

// Folds success and failure into one string, so that a single table column can expect either:
// "alpha/high", "plain/-" for a model without effort, or "error: " and the message.
std::string choice_text(const Result<HostedModelChoice>& choice) {
    if (!choice.ok()) return "error: " + choice.error().message();
    return choice->model + "/" + choice->effort.value_or("-");
}

TEST(HostedModelSelection, ModelAndEffort) {
    struct Case {
        const char* name;
        std::string catalogue_patch;  // merged into the catalogue
        std::string settings;
        std::string expected;
    };
    // Model and effort fall back separately. A stored "gone" with "high" becomes beta, and "high"
    // is then checked against beta, which lists it: beta/high. For alpha with "medium" the model
    // stays and the effort becomes alpha's own default: alpha/low.
    const std::vector<Case> cases{
        {"no settings: the default model and its effort", "{}", "{}", "beta/medium"},
        {"the stored model and effort", "{}", R"({"model": "alpha", "effort": "high"})", "alpha/high"},
        {"a vanished stored model", "{}", R"({"model": "gone", "effort": "high"})", "beta/high"},
        {"an effort the model lacks", "{}", R"({"model": "alpha", "effort": "medium"})", "alpha/low"},
        {"a model without reasoning", "{}", R"({"model": "plain", "effort": "high"})", "plain/-"},
        {"a number never equals a text", "{}", R"({"model": 5})", "beta/medium"},
        {"default not listed: the first", R"({"model": "gone"})", "{}", "alpha/low"},
        {"not enabled", R"({"enabled": false})", "{}", "error: 模型服务尚未就绪"},
        {"enabled as a text", R"({"enabled": "true"})", "{}", "error: 模型服务尚未就绪"},
        {"no list: the default", R"({"models": null, "model": "solo"})", "{}", "solo/-"},
        {"no list, no default", R"({"models": null, "model": 1})", "{}", "error: 模型配置无效"},
        {"an empty list", R"({"models": []})", "{}", "error: 暂无可用模型"},
        {"an id that is no text", R"({"models": [{"id": 1}], "model": 1})", "{}", "error: 模型配置无效"},
    };
    for (const Case& c : cases) {
        Json merged = catalogue();
        // update replaces whole top-level members and stores null as a value, so a patch of
        // "models": null leaves the key in place with null in it, and a patched list replaces all
        // three models.
        merged.update(parse_json(c.catalogue_patch).value());
        EXPECT_EQ(choice_text(select_hosted_model(merged, parse_json(c.settings).value())), c.expected) << c.name;
    }
}

class HostedAgentModels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        cloud.set_agent_models(catalogue());
    }

    fs::path settings_file() const { return project.folder / "hosted-agent.json"; }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next load reads it. Older contents are replaced.
    void write_settings(const std::string& text) { std::ofstream(settings_file()) << text; }

    // The id is passed as a parameter because a coroutine keeps its parameters in its own frame,
    // while a capture would live in the lambda object. block_on hands the awaited result back as a
    // plain value.
    Result<HostedAgentRequestSettings> load(std::optional<std::string> project_id) {
        return block_on([](std::optional<std::string> id) -> Task<Result<HostedAgentRequestSettings>> {
            co_return co_await load_hosted_agent_settings(std::move(id));
        }(std::move(project_id)));
    }
    // Without a setting this asks for the current options; with one it also tries to change the
    // stored choice of the fixture's project.
    Result<Json> options(std::optional<HostedAgentSetting> setting = std::nullopt) {
        return block_on([](std::string id, std::optional<HostedAgentSetting> setting) -> Task<Result<Json>> {
            co_return co_await hosted_agent_config_options(std::move(id), std::move(setting));
        }(project.id, std::move(setting)));
    }

    // Must stay ahead of server and cloud: members are initialised in the order of their
    // declaration, and both references point into it.
    testing::CloudTestGround ground;
    testing::HttpsStandIn& server = ground.server;
    testing::CloudStandIn& cloud = ground.cloud;
    testing::TestProject project = testing::write_test_project(Json::array());
};

TEST_F(HostedAgentModels, CatalogueIsFetchedWithoutToken) {
    // With a token at hand, the missing Authorization value checked at the end shows that this
    // request leaves it out, not that there was none to send.
    const testing::ScopedEnv token("VANTREL_CLOUD_TOKEN", "tok");
    const auto fetched = block_on([]() -> Task<Result<Json>> { co_return co_await fetch_agent_models(); }());
    ASSERT_TRUE(fetched.ok()) << fetched.error().full_text();
    EXPECT_TRUE(json_values_equal(*fetched, catalogue()));
    ASSERT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(cloud.requests()[0].target, "/api/agent/models");
    EXPECT_EQ(cloud.requests()[0].body, "{}");
    EXPECT_EQ(cloud.authorizations()[0], std::nullopt);
}

TEST_F(HostedAgentModels, RequestSettings) {
    auto loaded = load(project.id);
    ASSERT_TRUE(loaded.ok()) << loaded.error().full_text();
    EXPECT_EQ(loaded->model, "beta");
    // The dump is compared as text, so the order of the members counts too.
    EXPECT_EQ(loaded->extra_parameters.dump(), R"({"vantrel_price_version":"p-7","reasoning":{"effort":"medium"}})");

    write_settings(R"({"model": "plain", "other": 1})");
    loaded = load(project.id);
    EXPECT_EQ(loaded->model, "plain");
    // For a model without efforts the reasoning member is absent, not null.
    EXPECT_EQ(loaded->extra_parameters.dump(), R"({"vantrel_price_version":"p-7"})");
    // The settings file still names plain here, so getting beta shows that the file plays no part
    // without a matching project id.
    EXPECT_EQ(load(std::nullopt)->model, "beta") << "no project, no choice";
    EXPECT_EQ(load("0b7c6f3e-1d2a-4c5b-8e9f-000000000000")->model, "beta") << "a project not found";
    write_settings("not json");
    EXPECT_EQ(load(project.id)->model, "beta");

    // Only the request settings depend on the price version: the same catalogue fails to load as
    // settings and still answers the options.
    Json without_price = catalogue();
    without_price.erase("priceVersion");
    cloud.set_agent_models(without_price);
    EXPECT_EQ(load(project.id).error().message(), "模型计价版本无效");
    EXPECT_TRUE(options().ok()) << "the options need no price version";
}

TEST_F(HostedAgentModels, OptionsInCatalogueOrder) {
    const auto answered = options();
    ASSERT_TRUE(answered.ok()) << answered.error().full_text();
    // The effort list belongs to the current model, beta, so alpha's "low" does not appear in it.
    EXPECT_EQ(
        answered->dump(),
        R"([{"id":"model","category":"model","type":"select","name":"Model","currentValue":"beta",)"
        R"("options":[{"value":"alpha","name":"Alpha"},{"value":"beta","name":"Beta"},{"value":"plain","name":"Plain"}]},)"
        R"({"id":"effort","category":"thought_level","type":"select","name":"Reasoning","currentValue":"medium",)"
        R"("options":[{"value":"medium","name":"medium"},{"value":"high","name":"high"}]}])");
    EXPECT_FALSE(fs::exists(settings_file())) << "answering writes nothing";

    // Without a models list the default model becomes the single choice, named by the top-level
    // "name". It has no reasoning, so the effort option is left out.
    cloud.set_agent_models(Json{{"enabled", true}, {"model", "solo"}, {"name", "Solo model"}});
    EXPECT_EQ(options()->dump(),
              R"([{"id":"model","category":"model","type":"select","name":"Model","currentValue":"solo",)"
              R"("options":[{"value":"solo","name":"Solo model"}]}])");
}

TEST_F(HostedAgentModels, SettingsAreStoredOnlyWhenTaken) {
    write_settings(R"({"model": "alpha", "effort": "low"})");
    // The raw bytes are kept, so even a rewrite with equal contents but another layout would be
    // noticed.
    const std::string before = *read_file_bytes(settings_file());
    struct Case {
        HostedAgentSetting setting;
        std::string failure;
    };
    // "medium" is a real effort, but one of beta's; the stored model is alpha, so it is refused.
    // The last case fails on the name of the setting, before its value could matter, and has its
    // own message.
    for (const Case& c : std::vector<Case>{{{"effort", "medium"}, "此模型不支持该设置"},
                                           {{"model", "gone"}, "此模型不支持该设置"},
                                           {{"temperature", "1"}, "未知模型设置"}}) {
        const auto refused = options(c.setting);
        ASSERT_FALSE(refused.ok()) << c.setting.config_id;
        EXPECT_EQ(refused.error().message(), c.failure);
        EXPECT_EQ(*read_file_bytes(settings_file()), before) << "file unchanged";
    }

    // alpha's "high" is kept when moving to beta, which supports it too.
    ASSERT_TRUE(options(HostedAgentSetting{"effort", "high"}).ok());
    ASSERT_TRUE(options(HostedAgentSetting{"model", "beta"}).ok());
    EXPECT_EQ(read_json_file(settings_file())->dump(), R"({"model":"beta","effort":"high"})");
    const auto moved = options(HostedAgentSetting{"model", "plain"});
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(moved->size(), 1u) << "a model without efforts has no effort option";
    // Plain supports no effort, so the earlier "high" is not carried along: null is written in its
    // place.
    EXPECT_EQ(read_json_file(settings_file())->dump(), R"({"model":"plain","effort":null})");

    // alpha is a valid choice in this catalogue, so the refusal comes from "enabled" alone, and
    // the stored choice must survive it.
    Json disabled = catalogue();
    disabled["enabled"] = false;
    cloud.set_agent_models(disabled);
    EXPECT_EQ(options(HostedAgentSetting{"model", "alpha"}).error().message(), "模型服务尚未就绪");
    EXPECT_EQ(read_json_file(settings_file())->dump(), R"({"model":"plain","effort":null})");
}

TEST_F(HostedAgentModels, UnknownProjectFailsBeforeAnyRequest) {
    const auto result = block_on([]() -> Task<Result<Json>> {
        co_return co_await hosted_agent_config_options("0b7c6f3e-1d2a-4c5b-8e9f-000000000000", std::nullopt);
    }());
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace vantrel::online
