/*
 * Builds the list of admitted origins and compares addresses with it as parsed URLs rather than as
 * text, so a mere common prefix does not count. A development build adds its server's address to
 * the list and starts there.
 */
#include "shell/page_origins.h"

#include <boost/url/parse.hpp>

#include "net/url.h"

namespace vantrel::shell {

bool serves_development_page() noexcept {
#ifdef VANTREL_DEVELOPMENT_PAGE
    return true;
#else
    return false;
#endif
}

PageOrigins::PageOrigins(const app_config::ApplicationConfig& config)
    : origins_{std::string(app_config::app_page_origin)},
      start_page_(std::string(app_config::app_page_origin) + "/") {
    if (serves_development_page()) {
        origins_.push_back(config.build.dev_url);
        start_page_ = config.build.dev_url;
    }
}

bool PageOrigins::admits(std::string_view uri) const {
    // A page's address may carry a fragment, which an absolute URI lacks.
    auto url = boost::urls::parse_uri(uri);
    // An address such as about:blank has no authority and is refused.
    if (!url || !url->has_authority()) return false;
    for (const std::string& origin : origins_) {
        auto admitted = boost::urls::parse_uri(origin);
        if (admitted && net::same_origin(*url, *admitted)) return true;
    }
    return false;
}

}  // namespace vantrel::shell
