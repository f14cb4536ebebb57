#pragma once
// The 24-hour cache of mapped provider answers, shared by all projects: one
// file per provider and exact argument object in the data directory's
// "stock-cache".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::online {

struct CachedStockAnswer {
    Json items;  // mapped candidates, before their ids are added
    bool more = false;
};

// SHA-256 (lower-case hex) of the provider id, ":" and the compact arguments
// without projectId (its removal moving the last member into its place).
std::string stock_cache_key(std::string_view provider, const Json& arguments);

// The live entry of the file; nullopt when it is missing, unreadable, not
// JSON or expired at `now` (Unix seconds); "资源缓存格式无效" when a live
// entry's items is not an array.
Result<std::optional<CachedStockAnswer>> read_stock_cache(const std::filesystem::path& file, std::int64_t now);

// Written atomically; it lives 86400 seconds from `now`.
Result<void> write_stock_cache(const std::filesystem::path& file, const CachedStockAnswer& answer, std::int64_t now);

}  // namespace vantrel::online
