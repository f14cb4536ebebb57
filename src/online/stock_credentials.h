#pragma once
// A provider's credentials: an environment variable first, then the stored
// item. Nothing is cached: every call reads both again.

#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::online {

inline constexpr std::string_view kApiKey = "apiKey";
inline constexpr std::string_view kAccessToken = "accessToken";

struct StockCredentials {
    std::string provider;
    // Empty when not configured.
    std::string api_key;
    // Freesound's OAuth token; always empty for the other providers.
    std::string access_token;
};

// "VANTREL_STOCK_" + the provider upper-cased + "_API_KEY" for the kind
// "apiKey", "_ACCESS_TOKEN" for any other kind.
std::string stock_credential_env_name(std::string_view provider, std::string_view kind);

// The trimmed variable when it is set, valid UTF-8 and not blank; else the
// stored item's text. Empty when neither gives one; never fails.
std::string read_stock_credential(std::string_view provider, std::string_view kind);

// Fails for an unknown provider, and for a keyed provider with neither an
// apiKey nor an accessToken; openverse is returned whatever was read.
Result<StockCredentials> load_stock_credentials(std::string_view provider);

// False only for freesound without an access token: its originals need one.
bool original_available(const StockCredentials& credentials);

}  // namespace vantrel::online
