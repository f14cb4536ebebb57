#pragma once
// The shape of an embedded asset table, as the build writes it: the files in
// path order, each compressed, with a hash index over the exact paths.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel::app_config {

struct EmbeddedAsset {
    // Below the embedded folder, with a leading "/" and forward slashes.
    std::string_view path;
    const std::uint8_t* compressed = nullptr;
    std::size_t compressed_size = 0;
};

struct AssetTable {
    std::span<const EmbeddedAsset> assets;
    // Open addressing over `asset_path_hash`, probed linearly: each bucket
    // holds an index into `assets` plus one, 0 for an empty bucket. Its size
    // is a power of two.
    std::span<const std::uint32_t> buckets;
    // Content-security-policy sources ("'sha256-…'") of the scripts that
    // every page of the table needs.
    std::span<const std::string_view> script_hashes;
};

// FNV-1a over the path's bytes; the build and the look-up share it.
constexpr std::uint64_t asset_path_hash(std::string_view path) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace vantrel::app_config
