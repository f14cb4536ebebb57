/*
 * Builds the policy text from a fixed table of directives, and adds sources to one directive of a
 * policy already in text form. The second step works on the text alone, so it also takes policies
 * that are spaced or ended differently from the table's own output. Neither keeps state; both
 * return a new string.
 */
#include "app_config/content_security_policy.h"

#include <algorithm>
#include <vector>

namespace vantrel::app_config {
namespace {

// The stock services whose previews the page shows straight from them.
constexpr std::string_view openverse_api = "https://api.openverse.org";
constexpr std::string_view pexels_images = "https://images.pexels.com";
constexpr std::string_view pixabay_cdn = "https://cdn.pixabay.com";
constexpr std::string_view unsplash_images = "https://images.unsplash.com";
constexpr std::string_view freesound_cdn = "https://cdn.freesound.org";

// The loopback media server (any port) and the media scheme in both the
// scheme form and the local-host form in which web views address it.
constexpr std::string_view media_server = "http://127.0.0.1:*";
constexpr std::string_view media_scheme = "vantrel-media:";
constexpr std::string_view media_scheme_host = "http://vantrel-media.localhost";

struct Directive {
    std::string_view name;
    std::vector<std::string_view> sources;
};

std::string join_directives(const std::vector<Directive>& directives) {
    std::string policy;
    for (const auto& directive : directives) {
        if (!policy.empty()) policy += "; ";
        policy += directive.name;
        for (const auto source : directive.sources) {
            policy += ' ';
            policy += source;
        }
    }
    return policy;
}

}  // namespace

std::string content_security_policy() {
    // With no script-src here, scripts fall under default-src. A script-src added later replaces
    // that fallback, and the 'self' that extend_policy_directive puts first keeps the page's own
    // script files admitted.
    return join_directives({
        {"default-src", {"'self'"}},
        {"img-src",
         {"'self'", media_server, "data:", media_scheme, media_scheme_host, openverse_api, pexels_images, pixabay_cdn,
          unsplash_images, freesound_cdn}},
        {"media-src", {"'self'", media_server, media_scheme, media_scheme_host, freesound_cdn}},
        {"style-src", {"'self'", "'unsafe-inline'"}},
        {"connect-src", {"ipc:", "http://ipc.localhost", "'self'"}},
    });
}

std::string extend_policy_directive(std::string_view policy, std::string_view directive,
                                    std::span<const std::string_view> sources) {
    std::string extended(policy);
    if (sources.empty()) return extended;
    std::string added;
    for (const auto source : sources) {
        added += ' ';
        added += source;
    }
    // A directive is matched by its whole name at the start of a "; "-part.
    std::size_t start = 0;
    while (start <= extended.size()) {
        // The last part has no semicolon, so npos is clamped to the text's length; start then
        // passes the end and the loop stops.
        const auto end = std::min(extended.find(';', start), extended.size());
        std::string_view part = std::string_view(extended).substr(start, end - start);
        const auto lead = part.find_first_not_of(' ');
        if (lead != std::string_view::npos) part.remove_prefix(lead);
        // A directive without sources has no space, and npos then makes the whole part its name.
        const auto name_end = part.find(' ');
        if (part.substr(0, name_end) == directive) {
            // Steps back over spaces before the semicolon. Adding data: to img-src in "img-src
            // 'self' ; media-src 'self'" gives "img-src 'self' data: ; media-src 'self'".
            auto insert_at = end;
            while (insert_at > start && extended[insert_at - 1] == ' ') --insert_at;
            extended.insert(insert_at, added);
            return extended;
        }
        start = end + 1;
    }
    while (!extended.empty() && (extended.back() == ' ' || extended.back() == ';')) extended.pop_back();
    // Trailing separators are gone by now, so exactly one is written, and none when the policy was
    // empty.
    if (!extended.empty()) extended += "; ";
    extended += std::string(directive) + " 'self'" + added;
    return extended;
}

}  // namespace vantrel::app_config
