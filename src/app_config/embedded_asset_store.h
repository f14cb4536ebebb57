#pragma once
// The front end's files as the program carries them: read-only, looked up
// by exact path, decompressed afresh on every look-up. Look-ups from any
// thread run side by side; each owns its result.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_config/asset_table.h"

namespace vantrel::app_config {

class EmbeddedAssetStore {
public:
    explicit EmbeddedAssetStore(AssetTable table) noexcept : table_(table) {}

    // The file's bytes; nothing for a path not in the store (letter case
    // counts) or for data that fail to decompress.
    std::optional<std::string> find_asset(std::string_view path) const;

    // The (path, compressed bytes) entries, in path order.
    std::span<const EmbeddedAsset> list_assets() const noexcept { return table_.assets; }

    // The script sources that `page`'s policy admits: the store's sources for
    // every page. No page carries inline scripts of its own.
    std::vector<std::string_view> page_policy_hashes(std::string_view page) const;

private:
    const EmbeddedAsset* find_entry(std::string_view path) const noexcept;

    AssetTable table_;
};

}  // namespace vantrel::app_config
