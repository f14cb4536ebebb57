/*
 * Asks a provider for one item by id and maps the answer to a fresh candidate. The provider
 * decides the path and query and where the item sits in the answer; the mapped result is returned
 * only if it carries the id that was asked for.
 */
#include "online/stock_item_reread.h"

#include "online/provider_item_mapping.h"
#include "online/send_provider_request.h"

namespace vantrel::online {
namespace {

struct ItemRequest {
    std::string path;
    QueryPairs query;
};

// The kind changes the path for Pexels and Pixabay only: Pexels video 42 becomes
// "v1/videos/videos/42", photo 42 "v1/photos/42". Except for Pixabay, the id is joined to the path
// unescaped.
Result<ItemRequest> item_request(std::string_view provider, std::string_view kind, const std::string& id) {
    const bool video = kind == "video";
    if (provider == "pexels") return ItemRequest{.path = (video ? "v1/videos/videos/" : "v1/photos/") + id};
    if (provider == "pixabay") return ItemRequest{.path = video ? "api/videos/" : "api/", .query = {{"id", id}}};
    if (provider == "unsplash") return ItemRequest{.path = "photos/" + id};
    if (provider == "openverse") return ItemRequest{.path = "v1/images/" + id + "/"};
    if (provider == "freesound") return ItemRequest{.path = "apiv2/sounds/" + id + "/"};
    return Error("未知素材平台");
}

// Pixabay answers a lookup by id with a one-item search page.
Result<const Json*> item_of_answer(std::string_view provider, const Json& answer) {
    // The pointer returned leads into `answer`, which must outlive it.
    if (provider != "pixabay") return &answer;
    const Json* hits = json_member(answer, "hits");
    if (!hits || !hits->is_array() || hits->empty()) return Error("素材已下架");
    return &hits->front();
}

}  // namespace

Task<Result<Json>> reread_stock_candidate(StockCredentials credentials, std::string kind, std::string id) {
    ItemRequest request = CO_TRY(item_request(credentials.provider, kind, id));
    auto sent = co_await send_provider_request(credentials, std::move(request.path), std::move(request.query));
    const Json answer = CO_TRY(std::move(sent));
    const Json* item = CO_TRY(item_of_answer(credentials.provider, answer));
    Json fresh = CO_TRY(map_provider_item(credentials, kind, *item));
    const std::string* fresh_id = json_string_member(fresh, "providerAssetId");
    // A different item would bring its own file and licence under the chosen candidate's name, so
    // it is refused.
    if (!fresh_id || *fresh_id != id) co_return Error("资源平台返回的 ID 不匹配");
    co_return fresh;
}

}  // namespace vantrel::online
