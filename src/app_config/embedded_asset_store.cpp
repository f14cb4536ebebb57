/*
 * Finds a file's entry through the table's hash buckets and decompresses its bytes for the caller.
 * The buckets were filled by the build tool, so both sides must hash and probe alike, or a listed
 * path would be missed.
 */
#include "app_config/embedded_asset_store.h"

#include "app_config/brotli_decompress.h"

namespace vantrel::app_config {

const EmbeddedAsset* EmbeddedAssetStore::find_entry(std::string_view path) const noexcept {
    const auto& buckets = table_.buckets;
    if (buckets.empty()) return nullptr;
    const std::size_t mask = buckets.size() - 1;
    auto bucket = asset_path_hash(path) & mask;
    for (std::size_t probe = 0; probe < buckets.size(); ++probe, bucket = (bucket + 1) & mask) {
        const auto slot = buckets[bucket];
        // Filling took the first free bucket from the same start, so an empty one proves the path
        // absent.
        if (slot == 0) return nullptr;
        const EmbeddedAsset& asset = table_.assets[slot - 1];
        if (asset.path == path) return &asset;
    }
    return nullptr;
}

std::optional<std::string> EmbeddedAssetStore::find_asset(std::string_view path) const {
    const EmbeddedAsset* asset = find_entry(path);
    if (asset == nullptr) return std::nullopt;
    return brotli_decompress(asset->compressed, asset->compressed_size);
}

std::vector<std::string_view> EmbeddedAssetStore::page_policy_hashes(std::string_view) const {
    return {table_.script_hashes.begin(), table_.script_hashes.end()};
}

}  // namespace vantrel::app_config
