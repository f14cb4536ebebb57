/*
 * Derives a file name from a search and keeps the search's answer under an expiry time stored
 * inside the file. Reading treats most defects as a miss, so that the caller can simply ask the
 * provider again.
 */
#include "online/stock_answer_cache.h"

#include "base/files.h"
#include "base/hash.h"

namespace vantrel::online {

namespace {

constexpr std::int64_t kLifetimeSeconds = 86400;

}  // namespace

// Dropping projectId lets the same search from two projects share one entry.
std::string stock_cache_key(std::string_view provider, const Json& arguments) {
    Json keyed = arguments;
    json_remove_member(keyed, "projectId");
    return sha256_hex(std::string(provider) + ":" + to_compact_json(keyed));
}

Result<std::optional<CachedStockAnswer>> read_stock_cache(const std::filesystem::path& file, std::int64_t now) {
    auto read = read_json_file(file);
    if (!read.ok()) return std::optional<CachedStockAnswer>();
    const Json& entry = read.value();
    const Json* expires = json_member(entry, "expiresAt");
    // The expiry second itself no longer counts: an entry written at 1000 expires at 87400, so it
    // is live at 87399 and a miss at 87400.
    if (!expires || !expires->is_number_integer() || expires->get<std::int64_t>() <= now)
        return std::optional<CachedStockAnswer>();
    const Json* items = json_member(entry, "items");
    if (!items || !items->is_array()) return Error("资源缓存格式无效");
    // Entries that are not records cannot come from this system: stale.
    for (const Json& item : *items)
        if (!item.is_object()) return std::optional<CachedStockAnswer>();
    const Json* more = json_member(entry, "more");
    // A missing or non-boolean "more" reads as false.
    return std::optional<CachedStockAnswer>(CachedStockAnswer{*items, more && more->is_boolean() && more->get<bool>()});
}

Result<void> write_stock_cache(const std::filesystem::path& file, const CachedStockAnswer& answer, std::int64_t now) {
    Json entry = Json::object();
    entry["items"] = answer.items;
    entry["more"] = answer.more;
    entry["expiresAt"] = json_integer(now + kLifetimeSeconds);
    return write_json_atomically(file, entry);
}

}  // namespace vantrel::online
