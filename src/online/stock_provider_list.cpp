/*
 * Describes each stock provider as a JSON object, in the order of the provider table. Credentials
 * are read on each call, but only whether they are empty goes into the result, not their text.
 */
#include "online/stock_provider_list.h"

#include "online/stock_credentials.h"
#include "online/stock_providers.h"

namespace vantrel::online {
namespace {

Json provider_descriptor(const StockProvider& provider) {
    Json kinds = Json::array();
    for (const std::string_view kind : provider.kinds) kinds.push_back(kind);
    Json descriptor = Json::object();
    descriptor["provider"] = provider.id;
    descriptor["kinds"] = std::move(kinds);
    descriptor["hasApiKey"] = !read_stock_credential(provider.id, kApiKey).empty();
    descriptor["requiresApiKey"] = provider.requires_api_key;
    // The && skips the credential lookup for a provider that takes no access token; such a
    // provider reports false here and null as accessTokenEnv.
    descriptor["hasAccessToken"] =
        provider.takes_access_token && !read_stock_credential(provider.id, kAccessToken).empty();
    descriptor["apiKeyEnv"] = stock_credential_env_name(provider.id, kApiKey);
    descriptor["accessTokenEnv"] =
        provider.takes_access_token ? Json(stock_credential_env_name(provider.id, kAccessToken)) : Json(nullptr);
    descriptor["note"] = provider.note;
    return descriptor;
}

}  // namespace

Json list_stock_providers() {
    Json list = Json::array();
    for (const StockProvider& provider : stock_providers()) list.push_back(provider_descriptor(provider));
    return list;
}

}  // namespace vantrel::online
