/*
 * Keeps the provider table as compile-time data and answers lookups from it by linear search. The
 * kind check goes through the id lookup, so an unknown provider and an unserved kind both come
 * back as false.
 */
#include "online/stock_providers.h"

#include <algorithm>
#include <array>

namespace vantrel::online {
namespace {

constexpr std::array<std::string_view, 1> kImage = {"image"};
constexpr std::array<std::string_view, 2> kImageVideo = {"image", "video"};
constexpr std::array<std::string_view, 2> kAudioMusic = {"audio", "music"};

// A field left out takes its default from the struct, so openverse alone needs no credential. The
// kinds spans point at the static arrays above.
constexpr std::array<StockProvider, 5> kProviders = {{
    {.id = "openverse",
     .kinds = kImage,
     .requires_api_key = false,
     .note = "无需 API Key；目前只检索 Wikimedia 标记为 CC0 的图片，使用前仍需核对来源页许可。"},
    {.id = "pexels", .kinds = kImageVideo, .note = "免费 API；平台目前暂停发放新 Key，已有 Key 可继续配置。"},
    {.id = "pixabay", .kinds = kImageVideo, .note = "免费图片/视频 API；需申请 Key，搜索结果需展示来源。"},
    {.id = "unsplash",
     .kinds = kImage,
     .note = "需遵守 API 展示、署名和下载统计要求；不建议要求普通用户申请开发者 Key。"},
    {.id = "freesound",
     .kinds = kAudioMusic,
     .takes_access_token = true,
     .note = "声音/循环片段；免费 API 仅限非商业用途，原件需 OAuth accessToken。"},
}};

}  // namespace

std::span<const StockProvider> stock_providers() { return kProviders; }

const StockProvider* find_stock_provider(std::string_view id) {
    const auto found = std::find_if(kProviders.begin(), kProviders.end(),
                                    [&](const StockProvider& provider) { return provider.id == id; });
    // The pointer refers to static storage and stays valid for the whole process.
    return found == kProviders.end() ? nullptr : &*found;
}

bool provider_supports_kind(std::string_view provider, std::string_view kind) {
    // Pexels with "video" gives true, pexels with "music" false.
    const StockProvider* found = find_stock_provider(provider);
    return found && std::find(found->kinds.begin(), found->kinds.end(), kind) != found->kinds.end();
}

}  // namespace vantrel::online
