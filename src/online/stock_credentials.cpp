/*
 * Resolves a provider's credentials from the environment or the keychain and decides whether they
 * are enough to use it. Loading looks the provider up first, and its entry there says which
 * credentials are read and required.
 */
#include "online/stock_credentials.h"

#include "base/env.h"
#include "base/unicode.h"
#include "online/stock_keychain.h"
#include "online/stock_providers.h"

namespace vantrel::online {

// For example, "freesound" with kApiKey gives VANTREL_STOCK_FREESOUND_API_KEY.
std::string stock_credential_env_name(std::string_view provider, std::string_view kind) {
    return "VANTREL_STOCK_" + to_upper_unicode(provider) + (kind == kApiKey ? "_API_KEY" : "_ACCESS_TOKEN");
}

std::string read_stock_credential(std::string_view provider, std::string_view kind) {
    const auto variable = env_var(stock_credential_env_name(provider, kind).c_str());
    // An unusable variable does not hide the stored item: a blank or invalid one falls through to
    // the keychain.
    if (variable && is_valid_utf8(*variable)) {
        const std::string_view trimmed = trim_white_space(*variable);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return read_keychain_credential(stock_credential_account(provider, kind));
}

Result<StockCredentials> load_stock_credentials(std::string_view provider) {
    const StockProvider* known = find_stock_provider(provider);
    if (!known) return Error("未知素材平台");
    StockCredentials credentials{.provider = std::string(provider),
                                 .api_key = read_stock_credential(provider, kApiKey)};
    if (known->takes_access_token) credentials.access_token = read_stock_credential(provider, kAccessToken);
    // Either credential is enough, so a provider that requires a key still loads with an access
    // token alone.
    if (known->requires_api_key && credentials.api_key.empty() && credentials.access_token.empty())
        return Error("此素材来源暂不可用，请尝试其他来源");
    return credentials;
}

bool original_available(const StockCredentials& credentials) {
    return credentials.provider != "freesound" || !credentials.access_token.empty();
}

}  // namespace vantrel::online
