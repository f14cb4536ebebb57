#pragma once
// The five stock-media providers in their fixed order: the media kinds each
// serves, whether it needs a credential, and the note the provider list shows.

#include <span>
#include <string_view>

namespace vantrel::online {

struct StockProvider {
    std::string_view id;
    // In the order the provider list shows them.
    std::span<const std::string_view> kinds;
    // Searches need an apiKey or, for freesound, an accessToken.
    bool requires_api_key = true;
    // Only freesound also takes an OAuth access token.
    bool takes_access_token = false;
    std::string_view note;
};

// The table in its order: the order of the provider list and of every loop
// over providers.
std::span<const StockProvider> stock_providers();

// The provider with this id (compared byte for byte), or null.
const StockProvider* find_stock_provider(std::string_view id);

// True exactly for the provider and media-kind pairs of the table.
bool provider_supports_kind(std::string_view provider, std::string_view kind);

}  // namespace vantrel::online
