/*
 * Answers a page request from the embedded store. The request path is turned into four candidate
 * names, which are looked up in order until one is found. The key that was found, not the path
 * asked for, then decides the content type and whether the security policy is sent.
 */
#include "app_config/app_page_request.h"

#include <boost/url/pct_string_view.hpp>

#include <array>
#include <optional>

#include "app_config/asset_content_type.h"
#include "app_config/content_security_policy.h"

namespace vantrel::app_config {
namespace {

// Text whose "%" signs do not all start an escape stays as it is.
std::string percent_decode(std::string_view text) {
    const auto encoded = boost::urls::make_pct_string_view(text);
    return encoded ? encoded->decode() : std::string(text);
}

// Store paths begin with "/"; a request path may come without it.
std::string store_path(std::string_view path) {
    return path.starts_with('/') ? std::string(path) : "/" + std::string(path);
}

}  // namespace

AppPageResponse serve_app_request(const EmbeddedAssetStore& store, std::string_view policy, std::string_view path) {
    // One slash at most is dropped: "/settings/" becomes "/settings", and "/" becomes empty and so
    // turns into index.html below. This comes before decoding, so a final "%2F" is kept as a
    // slash.
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string requested = percent_decode(path);
    if (requested.empty()) requested = "index.html";

    const std::array<std::string, 4> candidates{requested, requested + ".html", requested + "/index.html",
                                                "index.html"};
    for (const auto& candidate : candidates) {
        const std::string key = store_path(candidate);
        std::optional<std::string> body = store.find_asset(key);
        if (!body) continue;

        AppPageResponse response{.status = 200};
        response.headers.emplace_back("Content-Type", std::string(asset_content_type(key, *body)));
        // "/settings" answered by "/settings.html" gets the policy too, with the hashes stored for
        // that page.
        if (key.ends_with(".html")) {
            const auto hashes = store.page_policy_hashes(key);
            response.headers.emplace_back("Content-Security-Policy",
                                          extend_policy_directive(policy, "script-src", hashes));
        }
        // Moved only now, because the content type above may be judged from these bytes.
        response.body = std::move(*body);
        return response;
    }
    // The default response: status 404, no headers and an empty body.
    return {};
}

}  // namespace vantrel::app_config
