/*
 * Keeps one fixed table of stock providers and answers from it which entry belongs to an id and
 * whether an address may be fetched for that provider. The address check finds its entry through
 * the same lookup that is open to callers, then lets an address pass only if the scheme, port,
 * user information and host all fit. The table and the arrays its spans refer to are constants of
 * the whole program, so a returned pointer stays valid.
 */
#include "online/stock_provider_hosts.h"

#include <algorithm>
#include <array>

#include <boost/url/scheme.hpp>

#include "base/ascii_case.h"

namespace vantrel::online {
namespace {

// The public hosts each service publishes for its API, its files and its pages.
constexpr std::array<std::string_view, 3> kOpenverseHosts = {"api.openverse.org", "commons.wikimedia.org",
                                                             "upload.wikimedia.org"};
constexpr std::array<std::string_view, 6> kPexelsHosts = {"api.pexels.com",        "images.pexels.com",
                                                          "videos.pexels.com",     "static-videos.pexels.com",
                                                          "www.pexels.com",        "player.vimeo.com"};
constexpr std::array<std::string_view, 2> kPixabayHosts = {"pixabay.com", "cdn.pixabay.com"};
constexpr std::array<std::string_view, 3> kUnsplashHosts = {"api.unsplash.com", "images.unsplash.com",
                                                            "unsplash.com"};
constexpr std::array<std::string_view, 3> kFreesoundHosts = {"freesound.org", "www.freesound.org",
                                                             "cdn.freesound.org"};

// Hosts and CDN domains must be written in lower case: the address's host is lower-cased before
// comparing, the entries are not.
constexpr std::array<StockProviderHosts, 5> kHosts = {{
    {"openverse", "https://api.openverse.org/", kOpenverseHosts, ""},
    {"pexels", "https://api.pexels.com/", kPexelsHosts, "vimeocdn.com"},
    // Pixabay's API lives under "api/" of its web site, Freesound's under "apiv2/".
    {"pixabay", "https://pixabay.com/", kPixabayHosts, ""},
    {"unsplash", "https://api.unsplash.com/", kUnsplashHosts, ""},
    {"freesound", "https://freesound.org/", kFreesoundHosts, ""},
}};

bool is_allowed_port(const boost::urls::url_view_base& url) {
    // An empty port is the scheme's default.
    return !url.has_port() || url.port().empty() || url.port() == "443";
}

}  // namespace

const StockProviderHosts* stock_provider_hosts(std::string_view provider) {
    const auto found = std::find_if(kHosts.begin(), kHosts.end(),
                                    [&](const StockProviderHosts& entry) { return entry.provider == provider; });
    return found == kHosts.end() ? nullptr : &*found;
}

bool is_allowed_stock_url(const boost::urls::url_view_base& url, std::string_view provider) {
    const StockProviderHosts* entry = stock_provider_hosts(provider);
    if (!entry || url.scheme_id() != boost::urls::scheme::https || !is_allowed_port(url)) return false;
    // A user name placed before the host can make an address seem to name another host, so user
    // information is refused altogether.
    if (!url.encoded_user().empty() || url.has_password()) return false;
    // Host names do not depend on case; a percent-encoded host is never one of ours.
    const std::string host = ascii_lowercase(url.encoded_host());
    if (host.empty()) return false;
    if (std::find(entry->hosts.begin(), entry->hosts.end(), host) != entry->hosts.end()) return true;
    const std::string_view cdn = entry->cdn_domain;
    // The dot before the domain must be there with something in front of it. For "vimeocdn.com"
    // (12 characters), "a.vimeocdn.com" has 14 and a dot at index 1, so it passes;
    // "myvimeocdn.com" has "y" there and fails, and the bare domain is too short.
    return !cdn.empty() && host.size() > cdn.size() + 1 && host.ends_with(cdn) &&
           host[host.size() - cdn.size() - 1] == '.';
}

}  // namespace vantrel::online
