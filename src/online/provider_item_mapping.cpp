/*
 * Turns one search result into a candidate in two steps. A function per provider first gathers the
 * differently named members into ItemSources, and map_provider_item then applies the rules common
 * to them all: address checks, attribution, display lengths and the output's member names. Values
 * that may be absent stay JSON nulls until the address checks, which refuse a null source page or
 * download address and tolerate a null preview. The first failure ends the mapping of that item.
 */
#include "online/provider_item_mapping.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include <boost/url/encode.hpp>
#include <boost/url/grammar/alnum_chars.hpp>
#include <boost/url/parse.hpp>

#include "base/ascii_case.h"
#include "base/json_fields.h"
#include "base/unicode.h"
#include "online/form_query.h"
#include "online/pexels_video_file.h"
#include "online/stock_provider_hosts.h"

namespace vantrel::online {
namespace {

constexpr std::size_t kMaxDisplayChars = 200;
constexpr std::string_view kCc0Deed = "https://creativecommons.org/publicdomain/zero/1.0/";
constexpr std::string_view kPexelsLicense = "https://www.pexels.com/license/";
constexpr std::string_view kPixabayLicense = "https://pixabay.com/service/license-summary/";
constexpr std::string_view kUnsplashLicense = "https://unsplash.com/license";
const QueryPairs kUnsplashReferral = {{"utm_source", "vantrel"}, {"utm_medium", "referral"}};

// What step two takes from the provider's own members.
struct ItemSources {
    std::string title;
    std::string author;
    // The addresses stay Json rather than text so that a missing or wrongly typed member can
    // travel unchanged to the checks in map_provider_item.
    Json source_page;
    Json preview_url;
    Json download_url;
    std::string extension;
    std::string license_url;
    std::string attribution;  // Openverse gives its own; the others' is built
};

// A member of members ("user", "name" for user.name), null when any is missing.
const Json& nested(const Json& item, std::initializer_list<std::string_view> path) {
    const Json* value = &item;
    // A missing step yields null, and looking up the next key in null yields null again, so the
    // chain needs no early exit. The result refers to existing values, so the item must outlive
    // it.
    for (const std::string_view key : path) value = &member_or_null(*value, key);
    return *value;
}

std::string text_or(const Json& value, std::string_view fallback) {
    // The fallback replaces only values that are not text. An empty string is text and is kept.
    return value.is_string() ? value.get<std::string>() : std::string(fallback);
}

std::string text_member_or(const Json& item, std::string_view key, std::string_view fallback = {}) {
    return text_or(member_or_null(item, key), fallback);
}

Result<std::string> provider_asset_id(const Json& item) {
    const Json& id = member_or_null(item, "id");
    // "abc" stays as it is and 42 becomes "42", while -1, 1.5 and null fail.
    if (id.is_string()) return id.get<std::string>();
    if (id.is_number_unsigned()) return std::to_string(id.get<std::uint64_t>());
    // A non-negative number built from a signed C++ integer is not marked unsigned in the JSON
    // library, so it needs this second test.
    if (id.is_number_integer() && id.get<std::int64_t>() >= 0) return std::to_string(id.get<std::int64_t>());
    return Error("素材缺少 ID");
}

Result<boost::urls::url> parse_address(std::string_view text) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return Error(parsed.error().message());
    // The parse result is only a view of `text`. Copying it into a url makes it own its
    // characters, so that it can be changed and returned.
    return boost::urls::url(*parsed);
}

// The address with `pairs` appended, as text.
Result<std::string> with_query_pairs(std::string_view address, const QueryPairs& pairs) {
    boost::urls::url url = TRY(parse_address(address));
    append_form_pairs(url, pairs);
    return std::string(url.buffer());
}

bool is_allowed_address(const Json& value, std::string_view provider) {
    // A value that is not text counts as not allowed, so callers cover missing and foreign
    // addresses with one test.
    if (!value.is_string()) return false;
    const auto parsed = boost::urls::parse_uri(value.get_ref<const std::string&>());
    return parsed && is_allowed_stock_url(*parsed, provider);
}

Result<ItemSources> openverse_sources(const Json& item) {
    // The search already asks for this source and licence, but each item has to state them itself
    // before it is accepted.
    if (!string_member_equals(item, "source", "wikimedia") || !string_member_equals(item, "license", "cc0"))
        return Error("仅支持 Wikimedia 上标记 CC0 的图片");
    // Lowercased before the comparison because the value also becomes the extension: "JPG" is
    // accepted and stored as "jpg". A missing filetype becomes empty text and is refused.
    std::string filetype = ascii_lowercase(text_member_or(item, "filetype"));
    if (filetype != "jpg" && filetype != "jpeg" && filetype != "png" && filetype != "webp")
        return Error("图片格式暂不支持");
    return ItemSources{.title = text_member_or(item, "title", "开放许可图片"),
                       .author = text_member_or(item, "creator"),
                       .source_page = member_or_null(item, "foreign_landing_url"),
                       .preview_url = member_or_null(item, "thumbnail"),
                       .download_url = member_or_null(item, "url"),
                       .extension = std::move(filetype),
                       .license_url = text_member_or(item, "license_url", kCc0Deed),
                       .attribution = text_member_or(item, "attribution")};
}

Result<ItemSources> pexels_sources(const Json& item, bool video) {
    // The author is the item's `photographer` when that is text, else the name inside `user`, else
    // empty.
    ItemSources sources{.title = text_member_or(item, "alt", "Pexels 素材"),
                        .author = text_member_or(item, "photographer", text_or(nested(item, {"user", "name"}), "")),
                        .source_page = member_or_null(item, "url"),
                        .extension = video ? "mp4" : "jpg",
                        .license_url = std::string(kPexelsLicense)};
    if (video) {
        const Json& files = member_or_null(item, "video_files");
        // The picker returns null both for a value that is no array and for an array without an
        // MP4. Testing the array first gives the two cases their own messages.
        if (!files.is_array()) return Error("视频缺少文件");
        const Json* chosen = pick_pexels_video_file(files);
        if (!chosen) return Error("视频没有可用 MP4");
        sources.preview_url = member_or_null(item, "image");
        // A chosen file without a link leaves null here, which the address check in
        // map_provider_item refuses.
        sources.download_url = member_or_null(*chosen, "link");
    } else {
        sources.preview_url = nested(item, {"src", "medium"});
        sources.download_url = nested(item, {"src", "original"});
    }
    return sources;
}

Result<ItemSources> pixabay_sources(const Json& item, bool video) {
    ItemSources sources{.title = text_member_or(item, "tags", "Pixabay 素材"),
                        .author = text_member_or(item, "user"),
                        .source_page = member_or_null(item, "pageURL"),
                        .extension = video ? "mp4" : "jpg",
                        .license_url = std::string(kPixabayLicense)};
    if (video) {
        // Sizes in order of preference, and the first whose url is text wins. If medium has none
        // and small does, small is used without looking at large.
        for (const char* size : {"medium", "small", "large", "tiny"}) {
            if (const Json& url = nested(item, {"videos", size, "url"}); url.is_string()) {
                sources.download_url = url;
                break;
            }
        }
        // A Json starts out as null, so null here means that no size had a url.
        if (sources.download_url.is_null()) return Error("视频没有可用文件");
        // The preview is the medium thumbnail whichever size was chosen above. If it is missing,
        // the candidate merely has no preview.
        sources.preview_url = nested(item, {"videos", "medium", "thumbnail"});
    } else {
        const Json& large = member_or_null(item, "largeImageURL");
        if (!large.is_string()) return Error("图片没有可用文件");
        sources.preview_url = member_or_null(item, "previewURL");
        sources.download_url = large;
    }
    return sources;
}

Result<ItemSources> unsplash_sources(const Json& item) {
    const Json& raw = nested(item, {"urls", "raw"});
    // Needed before get_ref below, which throws when the value is not a string.
    if (!raw.is_string()) return Error("图片没有可用文件");
    // The title falls back from description to alt_description and then to a fixed text.
    const Json& description = member_or_null(item, "description");
    return ItemSources{
        .title = description.is_string() ? description.get<std::string>()
                                         : text_member_or(item, "alt_description", "Unsplash 图片"),
        .author = text_or(nested(item, {"user", "name"}), ""),
        .source_page = nested(item, {"links", "html"}),
        .preview_url = nested(item, {"urls", "small"}),
        .download_url = TRY(with_query_pairs(raw.get_ref<const std::string&>(), {{"fm", "jpg"}})),
        .extension = "jpg",
        .license_url = std::string(kUnsplashLicense)};
}

ItemSources freesound_sources(const Json& item, const std::string& id) {
    // The id is the provider's own text: encoded, it stays one path segment.
    const std::string segment = boost::urls::encode(id, boost::urls::grammar::alnum_chars);
    // The address is joined as plain text, so the base address has to end in a slash. The lookup
    // result is used directly, which needs the host table to have an entry for freesound.
    const std::string base(stock_provider_hosts("freesound")->base_address);
    return ItemSources{.title = text_member_or(item, "name", "Freesound 声音"),
                       .author = text_member_or(item, "username"),
                       .source_page = member_or_null(item, "url"),
                       .preview_url = nested(item, {"previews", "preview-hq-mp3"}),
                       .download_url = base + "apiv2/sounds/" + segment + "/download/",
                       .extension = text_member_or(item, "type", "wav"),
                       .license_url = text_member_or(item, "license")};
}

Result<ItemSources> provider_sources(std::string_view provider, std::string_view kind, const Json& item,
                                     const std::string& id) {
    // Only Pexels and Pixabay read a different set of members for videos. The other providers'
    // functions do not look at the kind.
    const bool video = kind == "video";
    if (provider == "openverse") return openverse_sources(item);
    if (provider == "pexels") return pexels_sources(item, video);
    if (provider == "pixabay") return pixabay_sources(item, video);
    if (provider == "unsplash") return unsplash_sources(item);
    if (provider == "freesound") return freesound_sources(item, id);
    return Error("未知素材平台");
}

// Unsplash asks for its photographer's page and referral pairs on its links.
Result<std::string> unsplash_author_page(const Json& item) {
    const Json& page = nested(item, {"user", "links", "html"});
    if (!page.is_string()) return Error("摄影师主页缺失");
    boost::urls::url url = TRY(parse_address(page.get_ref<const std::string&>()));
    // The provider's own address is checked before the referral pairs are added, so the check sees
    // it unaltered.
    if (!is_allowed_stock_url(url, "unsplash")) return Error("摄影师主页地址无效");
    append_form_pairs(url, kUnsplashReferral);
    return std::string(url.buffer());
}

}  // namespace

Result<Json> map_provider_item(const StockCredentials& credentials, std::string_view kind, const Json& item) {
    const std::string& provider = credentials.provider;
    // Comes first because the Freesound download address is built from the id.
    const std::string id = TRY(provider_asset_id(item));
    ItemSources sources = TRY(provider_sources(provider, kind, item, id));
    // For example "Jane / pexels". It uses the full author name, not the shortened one stored for
    // display.
    if (provider != "openverse") sources.attribution = sources.author + " / " + provider;

    // A candidate cannot do without its source page and download address, so either one failing
    // drops the item. A bad preview address is only replaced by null.
    if (!is_allowed_address(sources.source_page, provider) || !is_allowed_address(sources.download_url, provider))
        return Error("平台返回了不支持的资源地址");
    if (!is_allowed_address(sources.preview_url, provider)) sources.preview_url = nullptr;

    const bool unsplash = provider == "unsplash";
    std::string author_page;
    if (unsplash) {
        author_page = TRY(unsplash_author_page(item));
        // Reading the page as a string reference is possible because the check above has
        // established that it is text. A page ending in /photos/abc then ends in
        // /photos/abc?utm_source=vantrel&utm_medium=referral.
        auto source_page = with_query_pairs(sources.source_page.get_ref<const std::string&>(), kUnsplashReferral);
        if (!source_page.ok()) return Error("来源地址无效");
        sources.source_page = std::move(source_page).value();
    }
    // Unsplash always requires attribution, and Freesound does unless the licence address is the
    // CC0 one, so a missing licence counts as requiring it. This has to be worked out before
    // license_url is moved into the candidate below.
    const bool attribution_required =
        unsplash || (provider == "freesound" && sources.license_url.find("/publicdomain/zero/") == std::string::npos);

    const bool audio = kind == "audio" || kind == "music";
    Json candidate = Json::object();
    candidate["provider"] = provider;
    candidate["providerAssetId"] = id;
    candidate["kind"] = kind == "music" ? std::string_view("audio") : kind;
    // The limit counts Unicode scalar values, not bytes, so a long Chinese title is not cut in the
    // middle of a character.
    candidate["title"] = prefix_scalar_values(sources.title, kMaxDisplayChars);
    candidate["author"] = prefix_scalar_values(sources.author, kMaxDisplayChars);
    // From here on the members of `sources` are moved out one by one, so any decision that reads
    // them belongs above.
    candidate["sourcePage"] = std::move(sources.source_page);
    candidate["previewUrl"] = std::move(sources.preview_url);
    // The preview of a video is a still picture, so it is "image" as well.
    candidate["previewKind"] = audio ? "audio" : "image";
    candidate["licenseUrl"] = std::move(sources.license_url);
    candidate["attribution"] = std::move(sources.attribution);
    // Copied as the provider sent them, without a type check, and null when absent.
    candidate["duration"] = member_or_null(item, "duration");
    candidate["width"] = member_or_null(item, "width");
    candidate["height"] = member_or_null(item, "height");
    candidate["downloadUrl"] = std::move(sources.download_url);
    candidate["extension"] = std::move(sources.extension);
    candidate["originalAvailable"] = original_available(credentials);
    // These two members exist only on Unsplash candidates. `tracking` is null when the item has no
    // download_location.
    if (unsplash) {
        candidate["authorPage"] = std::move(author_page);
        candidate["tracking"] = nested(item, {"links", "download_location"});
    }
    candidate["attributionRequired"] = attribution_required;
    return candidate;
}

}  // namespace vantrel::online
