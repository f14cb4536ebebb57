/*
 * Builds the key that identifies an import and searches a project's assets for it. Stored keys are
 * compared with newly built ones, so a change to the hashed text would make earlier imports
 * unrecognizable.
 */
#include "online/stock_import_key.h"

#include "base/hash.h"

namespace vantrel::online {

std::string stock_import_key(std::string_view provider, const Json& provider_asset_id, std::string_view variant) {
    std::string text(provider);
    text += ':';
    // The id's JSON type matters: the text "123" gives pexels:"123":original, the number 123 gives
    // pexels:123:original, and the two hash to different keys.
    text += to_compact_json(provider_asset_id);
    text += ':';
    text += variant;
    return sha256_hex(text);
}

const Json* find_imported_online_asset(const Json& assets, std::string_view import_key) {
    if (!assets.is_array()) return nullptr;
    for (const Json& asset : assets) {
        const Json* source = json_member(asset, "source");
        if (!source || !source->is_object()) continue;
        const std::string* key = json_string_member(*source, "importKey");
        if (key && *key == import_key) return &asset;
    }
    return nullptr;
}

}  // namespace vantrel::online
