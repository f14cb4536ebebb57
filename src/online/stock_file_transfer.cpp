/*
 * Turns a chosen candidate into a checked media file and its asset record. The candidate supplies
 * only an id and a kind; the extension, address and licence details come from asking the provider
 * again. Control runs straight through download_stock_asset: reread, Unsplash tracking call,
 * guarded request, temporary folder, streaming, signature check, probe, kind comparison, record. A
 * failure in one of these steps ends the task with its error. Folder creation and the prefix read
 * go through run_blocking, whose lambdas borrow the coroutine's locals and are awaited at once.
 */
#include "online/stock_file_transfer.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "base/ascii_case.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "base/owned_folder.h"
#include "base/time.h"
#include "media/media_pictures.h"
#include "media/media_probe.h"
#include "net/url.h"
#include "online/guarded_stock_client.h"
#include "online/provider_request.h"
#include "online/stock_body_to_file.h"
#include "online/stock_file_signature.h"
#include "online/stock_item_reread.h"
#include "online/stock_provider_hosts.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxProviderAssetIdBytes = 127;

// The set has no "/", ".", "%" or "?", so an id such as "../x" or "1?a=b" cannot change which path
// or query is requested.
bool is_id_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The id goes into the provider's request path: only plain characters.
Result<std::string> checked_provider_asset_id(const Json& candidate) {
    const std::string* id = json_string_member(candidate, "providerAssetId");
    if (!id) return Error("资源 ID 缺失");
    if (id->empty() || id->size() > kMaxProviderAssetIdBytes) return Error("平台资源 ID 无效");
    for (const char c : *id)
        if (!is_id_character(c)) return Error("平台资源 ID 无效");
    return *id;
}

// A preview is taken as mp3 without reading the item's extension; the later signature check then
// holds the received bytes to that.
Result<std::string> file_extension(const Json& fresh, std::string_view variant) {
    if (variant == "preview") return std::string("mp3");
    const std::string extension(TRY(require_string_field(fresh, "extension")));
    // The extension becomes part of the file's name in the temporary folder, so the closed list
    // also keeps path separators out of it.
    if (!is_accepted_stock_extension(extension)) return Error("当前不支持此资源格式");
    return extension;
}

std::vector<net::HttpHeader> as_headers(const ProviderRequest& request) {
    std::vector<net::HttpHeader> headers;
    for (const auto& [name, value] : request.headers) headers.push_back({name, value});
    return headers;
}

// segments() yields decoded text that was already split at the real slashes, so a "/" inside a
// segment can only have been percent-encoded: "/photos/a%2Fb" gives "photos" and "a/b", and the
// second is refused.
bool holds_encoded_separator(const boost::urls::url_view_base& address) {
    for (const std::string segment : address.segments())
        if (segment.find_first_of("/\\") != std::string::npos) return true;
    return false;
}

// The tracking address as it is sent: its own API's photo download. The
// path is judged after its dot segments (plain or percent-encoded) are
// resolved, the form the request goes out in; an encoded "/" or "\\",
// which a server may read as a separator, is refused outright.
Result<std::string> checked_tracking_address(std::string_view tracking) {
    boost::urls::url address = TRY(net::parse_absolute_url(tracking));
    if (holds_encoded_separator(address)) return Error("下载统计地址无效");
    // Normalizing turns "/photos/../users" into "/users", which the prefix test below then
    // refuses; tested before this step, the path would have passed.
    address.normalize();
    // The entry is dereferenced without a null test, so "unsplash" must stay in the provider
    // table.
    const boost::urls::url api = TRY(net::parse_absolute_url(stock_provider_hosts("unsplash")->base_address));
    if (ascii_lowercase(address.encoded_host()) != ascii_lowercase(api.encoded_host()) ||
        !address.encoded_path().starts_with("/photos/") || holds_encoded_separator(address))
        return Error("下载统计地址无效");
    // The normalized text is returned, so the address that is sent is the very one that was
    // tested.
    return std::string(address.buffer());
}

// Unsplash counts a download only when its tracking address is called first.
Task<Result<void>> send_unsplash_tracking(const StockCredentials& credentials, const Json& fresh) {
    const std::string* tracking = json_string_member(fresh, "tracking");
    if (!tracking) co_return Error("缺少 Unsplash 下载统计地址");
    const std::string address = CO_TRY(checked_tracking_address(*tracking));
    // Built with an empty path only for its headers; the request goes to the tracking address
    // instead.
    const ProviderRequest authorised = CO_TRY(build_provider_request(credentials, "", {}));
    auto answered = co_await fetch_stock_json("unsplash", address, as_headers(authorised));
    // Only success counts here: the answer's content is dropped, while a failure stops the import
    // before the file is requested.
    CO_TRY(std::move(answered));
    co_return ok();
}

struct DownloadAddress {
    std::string url;
    std::vector<net::HttpHeader> headers;
};

// Picks the address for the variant. A Freesound original is the one case built here and sent with
// the headers of build_provider_request; the other cases use the fresh item's own address with no
// headers, so the ones made for the API do not go to a file host.
Result<DownloadAddress> download_address(const StockCredentials& credentials, const Json& fresh,
                                         const std::string& id, std::string_view variant) {
    if (credentials.provider == "freesound" && variant == "original") {
        if (!original_available(credentials)) return Error("此素材的原始文件暂不可用；试听版本请显式选择 preview");
        const ProviderRequest request =
            TRY(build_provider_request(credentials, "apiv2/sounds/" + id + "/download/", {}));
        return DownloadAddress{.url = std::string(request.url.buffer()), .headers = as_headers(request)};
    }
    const std::string* url = json_string_member(fresh, variant == "preview" ? "previewUrl" : "downloadUrl");
    if (!url) return Error("没有可下载的文件");
    // Parsed only to refuse a malformed address early; the parsed form is dropped and the
    // provider's text is passed on unchanged.
    TRY(net::parse_absolute_url(*url));
    return DownloadAddress{.url = *url};
}

// With its owner recorded, so that the folder of a process killed
// mid-download can be told from one still being filled.
Result<void> create_temporary_folder(const fs::path& temp) {
    // A folder that already exists is an error rather than reused, since files of another run
    // could otherwise mix with this one's.
    if (!TRY(create_owned_folder(temp))) return Error::from_errno(EEXIST);
    return {};
}

// The licence and author details are copied from the fresh item, with null for an absent member so
// that each key is present. The importKey that find_imported_online_asset looks for is not among
// the members set here.
Json source_record(const Json& fresh, std::string_view variant, std::string sha256) {
    Json source = Json::object();
    source["type"] = "stock";
    for (const char* key : {"provider", "providerAssetId", "sourcePage", "author", "authorPage", "licenseUrl",
                            "attribution", "attributionRequired"})
        source[key] = member_or_null(fresh, key);
    source["variant"] = std::string(variant);
    source["downloadedAt"] = now_rfc3339();
    source["sha256"] = std::move(sha256);
    return source;
}

// A picture beside the file for the media views; the asset is whole
// without one.
Task<void> make_preview_picture(const Json& asset, const fs::path& temp) {
    // Only audio and video get a picture; another kind does nothing. The results are dropped on
    // purpose, so a failed picture does not fail the import.
    const std::string* kind = json_string_member(asset, "kind");
    if (!kind) co_return;
    if (*kind == "audio") {
        auto made = co_await media::make_waveform(asset, temp / "waveform.png");
        (void)made;
    } else if (*kind == "video") {
        auto made = co_await media::make_thumbnail(asset, temp / "thumbnail.jpg");
        (void)made;
    }
}

}  // namespace

// The parameters taken by value live in the coroutine's frame, but `job` is a reference: the
// caller must keep it alive until the task has ended.
Task<Result<Json>> download_stock_asset(StockCredentials credentials, Json candidate, Json& job, std::string variant,
                                        fs::path temp) {
    const std::string id = CO_TRY(checked_provider_asset_id(candidate));
    const std::string* kind = json_string_member(candidate, "kind");
    if (!kind) co_return Error("媒体类型缺失");

    auto reread = co_await reread_stock_candidate(credentials, *kind, id);
    const Json fresh = CO_TRY(std::move(reread));
    const std::string extension = CO_TRY(file_extension(fresh, variant));
    if (credentials.provider == "unsplash") {
        auto tracked = co_await send_unsplash_tracking(credentials, fresh);
        CO_TRY(std::move(tracked));
    }
    DownloadAddress address = CO_TRY(download_address(credentials, fresh, id, variant));
    auto got = co_await guarded_stock_get(credentials.provider, std::move(address.url), std::move(address.headers));
    net::HttpResponse response = CO_TRY(std::move(got));
    const std::optional<std::uint64_t> total = response.content_length();
    // A response without a declared length passes, so this refuses only a size known in advance,
    // before anything is written to disk.
    if (total && *total > kMaxStockFileBytes) co_return Error("素材超过 512 MiB 下载限制");

    // The folder is made only once the response is accepted, so a failure before this point leaves
    // nothing to remove.
    auto made = co_await run_blocking([&] { return create_temporary_folder(temp); });
    CO_TRY(std::move(made));
    const fs::path file = temp / ("source." + extension);
    auto streamed = co_await stream_stock_body(response, file, total, job);
    StreamedStockFile written = CO_TRY(std::move(streamed));

    auto head = co_await run_blocking([&] { return read_file_prefix(file, kStockSignatureBytes); });
    if (!matches_stock_signature(extension, CO_TRY(std::move(head)))) co_return Error("下载内容不是所声明的媒体文件");
    auto probed = co_await media::probe_media_file(file);
    Json asset = CO_TRY(std::move(probed));
    // The signature cannot settle the kind: mp4 and m4a share "ftyp" at byte 4, so an audio file
    // offered as a video passes that check and is caught only by comparing the probed kind.
    if (!json_values_equal(member_or_null(asset, "kind"), member_or_null(fresh, "kind")))
        co_return Error("下载内容与候选媒体类型不一致");
    // The file itself is called "source" plus its extension, so the name shown to the user has to
    // come from the item's title.
    asset["name"] = member_or_null(fresh, "title");
    asset["source"] = source_record(fresh, variant, std::move(written.sha256));
    co_await make_preview_picture(asset, temp);

    // downloadedBytes is what was really written, while totalBytes is what the server declared, or
    // null when it declared nothing.
    job["downloadedBytes"] = written.bytes;
    job["totalBytes"] = total ? Json(*total) : Json(nullptr);
    co_return asset;
}

}  // namespace vantrel::online
