/*
 * Decides which hosted model and reasoning effort a project uses, and presents both as selectable
 * options. The catalogue from the service is combined with the project's settings file by
 * select_hosted_model, which falls back to usable defaults when a stored choice no longer fits.
 * load_hosted_agent_settings turns the outcome into request settings. hosted_agent_config_options
 * can apply one change first, and writes it if the selection really adopted it.
 */
#include "online/hosted_agent_models.h"

#include "base/files.h"
#include "base/json_fields.h"
#include "online/cloud_address.h"
#include "online/cloud_request.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::online {

namespace {

constexpr const char* kSettingsFile = "hosted-agent.json";
constexpr const char* kModelConfigInvalid = "模型配置无效";

// Safe on entries without a "reasoning" member: the outer lookup then works on null and gives
// null.
const Json& reasoning_member(const Json& entry, std::string_view key) {
    return member_or_null(member_or_null(entry, "reasoning"), key);
}

// The file's object; anything else reads as an empty object.
Json read_settings_file(const std::filesystem::path& path) {
    auto read = read_json_file(path);
    if (!read.ok() || !read->is_object()) return Json::object();
    return std::move(read).value();
}

// No project and an unknown project both give empty settings, so selection falls through to the
// catalogue's defaults instead of failing.
Json stored_settings_of(const std::optional<std::string>& project_id) {
    if (!project_id) return Json::object();
    auto directory = store::find_project_directory(*project_id);
    if (!directory.ok()) return Json::object();
    return read_settings_file(*directory / kSettingsFile);
}

// An entry without an id is passed over, so it cannot match the null that callers hand in when no
// model is stored. The returned pointer refers into models and must not outlive it.
const Json* find_model_entry(const Json& models, const Json& id) {
    for (const Json& entry : models)
        if (const Json* entry_id = json_member(entry, "id"); entry_id && json_values_equal(*entry_id, id))
            return &entry;
    return nullptr;
}

bool supports_effort(const Json& entry, const std::string& effort) {
    const Json& supported = reasoning_member(entry, "supportedEfforts");
    if (!supported.is_array()) return false;
    for (const Json& candidate : supported)
        if (candidate.is_string() && candidate.get_ref<const std::string&>() == effort) return true;
    return false;
}

// A catalogue comes in two forms: a "models" list, which gives one option per entry, or a single
// model named at the top level, which gives exactly one option.
Json model_option(const Json& catalogue, const std::string& model) {
    Json options = Json::array();
    if (const Json& models = member_or_null(catalogue, "models"); models.is_array()) {
        for (const Json& entry : models)
            options.push_back(Json{{"value", member_or_null(entry, "id")}, {"name", member_or_null(entry, "name")}});
    } else {
        options.push_back(Json{{"value", model}, {"name", member_or_null(catalogue, "name")}});
    }
    return Json{{"id", "model"},        {"category", "model"}, {"type", "select"},
                {"name", "Model"},      {"currentValue", model}, {"options", std::move(options)}};
}

// Called when a choice has an effort, which select_hosted_model sets for list catalogues alone;
// the entry lookup therefore normally succeeds. Each effort value doubles as its display name.
Result<Json> effort_option(const Json& catalogue, const std::string& model, const std::string& effort) {
    const Json& models = member_or_null(catalogue, "models");
    const Json* entry = models.is_array() ? find_model_entry(models, Json(model)) : nullptr;
    if (!entry) return Error(kModelConfigInvalid);
    Json options = Json::array();
    if (const Json& supported = reasoning_member(*entry, "supportedEfforts"); supported.is_array())
        for (const Json& value : supported) options.push_back(Json{{"value", value}, {"name", value}});
    return Json{{"id", "effort"},       {"category", "thought_level"}, {"type", "select"},
                {"name", "Reasoning"},  {"currentValue", effort},      {"options", std::move(options)}};
}

}  // namespace

Task<Result<Json>> fetch_agent_models() {
    const std::string base_url = CO_TRY(resolve_cloud_base_url());
    co_return co_await send_cloud_request(Json::object(), base_url, "/api/agent/models", CloudToken::none);
}

// The model is taken from the stored settings, then the catalogue's own "model", then the first
// entry. With "a" and "b" on offer, "b" as the catalogue's model and a stored "c", the result is
// "b". An outdated stored model is therefore no error, while a disabled or empty catalogue is.
Result<HostedModelChoice> select_hosted_model(const Json& catalogue, const Json& settings) {
    if (!is_true_member(catalogue, "enabled")) return Error("模型服务尚未就绪");
    const Json& models = member_or_null(catalogue, "models");
    if (!models.is_array()) {
        const std::string* model = json_string_member(catalogue, "model");
        if (!model) return Error(kModelConfigInvalid);
        // The single-model form carries no effort, and stored settings are ignored.
        return HostedModelChoice{*model, std::nullopt};
    }
    if (models.empty()) return Error("暂无可用模型");
    const Json* entry = find_model_entry(models, member_or_null(settings, "model"));
    if (!entry) entry = find_model_entry(models, member_or_null(catalogue, "model"));
    if (!entry) entry = &models.front();
    const std::string* id = json_string_member(*entry, "id");
    if (!id) return Error(kModelConfigInvalid);
    HostedModelChoice choice{*id, std::nullopt};
    // A stored effort counts if the chosen model lists it: with "high" stored and just "low" and
    // "medium" supported, the model's default is used. That default is not checked against the
    // list, and without one the choice has no effort.
    if (const std::string* wanted = json_string_member(settings, "effort"); wanted && supports_effort(*entry, *wanted))
        choice.effort = *wanted;
    else if (const Json& fallback = reasoning_member(*entry, "defaultEffort"); fallback.is_string())
        choice.effort = fallback.get<std::string>();
    return choice;
}

Task<Result<HostedAgentRequestSettings>> load_hosted_agent_settings(std::optional<std::string> project_id) {
    auto answered = co_await fetch_agent_models();
    const Json catalogue = CO_TRY(std::move(answered));
    // Read after the catalogue has arrived, so a change saved during that request is still picked
    // up.
    const Json settings = co_await run_blocking([&] { return stored_settings_of(project_id); });
    const HostedModelChoice choice = CO_TRY(select_hosted_model(catalogue, settings));
    const std::string* price_version = json_string_member(catalogue, "priceVersion");
    // Required even though the model is already chosen, because the version is sent along with
    // each request built from these settings.
    if (!price_version) co_return Error("模型计价版本无效");
    Json extra = Json::object();
    extra["vantrel_price_version"] = *price_version;
    // Left out entirely without an effort, so models that have no reasoning levels are not sent an
    // empty setting.
    if (choice.effort) extra["reasoning"] = Json{{"effort", *choice.effort}};
    co_return HostedAgentRequestSettings{choice.model, std::move(extra)};
}

Task<Result<Json>> hosted_agent_config_options(std::string project_id, std::optional<HostedAgentSetting> setting) {
    auto located = co_await run_blocking([&]() -> Result<std::filesystem::path> {
        // The document is read for its failure alone: unlike load_hosted_agent_settings, an
        // unreadable project is an error here.
        TRY(store::read_project_document(project_id));
        return TRY(store::find_project_directory(project_id)) / kSettingsFile;
    });
    const std::filesystem::path settings_path = CO_TRY(std::move(located));
    auto answered = co_await fetch_agent_models();
    const Json catalogue = CO_TRY(std::move(answered));
    Json settings = co_await run_blocking([&] { return read_settings_file(settings_path); });
    if (setting) {
        if (setting->config_id != "model" && setting->config_id != "effort") co_return Error("未知模型设置");
        // Changes the copy in memory; the file stays as it was until the selection below has
        // accepted the value.
        settings[setting->config_id] = setting->value;
    }
    const HostedModelChoice choice = CO_TRY(select_hosted_model(catalogue, settings));
    if (setting) {
        // select_hosted_model replaces an unsupported value silently, so the outcome is compared
        // with the request. Asking for "high" and getting "medium" is reported as an error, and
        // nothing is written.
        const bool taken = setting->config_id == "model" ? choice.model == setting->value
                                                         : choice.effort && *choice.effort == setting->value;
        if (!taken) co_return Error("此模型不支持该设置");
        // Both resolved values are saved, not just the changed one. Switching to a model that
        // lacks the stored "high" and defaults to "low" stores "low" with it; a model without an
        // effort stores null.
        Json stored = Json::object();
        stored["model"] = choice.model;
        stored["effort"] = choice.effort ? Json(*choice.effort) : Json();
        auto written = co_await run_blocking([&] { return write_json_atomically(settings_path, stored); });
        CO_TRY(std::move(written));
    }
    // The model option comes first in the answer, and the effort option follows when the chosen
    // model has an effort.
    Json answer = Json::array({model_option(catalogue, choice.model)});
    if (choice.effort) answer.push_back(CO_TRY(effort_option(catalogue, choice.model, *choice.effort)));
    co_return answer;
}

}  // namespace vantrel::online
