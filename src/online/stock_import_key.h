#pragma once
// What makes two imports the same: one provider asset in one variant,
// through whichever candidate. The key names the import's lock file and
// stays in the asset's source record.

#include <string>
#include <string_view>

#include "base/json.h"

namespace vantrel::online {

// Lower-case hexadecimal SHA-256 of the provider, ":", the providerAssetId
// as compact JSON (a text keeps its quotes), ":" and the variant.
std::string stock_import_key(std::string_view provider, const Json& provider_asset_id, std::string_view variant);

// The first asset whose source is an object with the text importKey equal
// to `import_key`; null when there is none (or `assets` is no array).
const Json* find_imported_online_asset(const Json& assets, std::string_view import_key);

}  // namespace vantrel::online
