/*
 * Parses and resolves addresses with Boost.URL and compares their origins. The parsing functions
 * return owning copies or the parser's message, and same_origin relies on effective_port to treat
 * a left-out port as the default one.
 */
#include "net/url.h"

#include <boost/url/parse.hpp>
#include <boost/url/scheme.hpp>

#include "base/ascii_case.h"

namespace vantrel::net {

Result<boost::urls::url> parse_absolute_url(std::string_view text) {
    // This grammar has no fragment, so text with a "#" part is refused.
    const auto parsed = boost::urls::parse_absolute_uri(text);
    if (!parsed) return Error(parsed.error().message());
    return boost::urls::url(*parsed);
}

Result<boost::urls::url> resolve_url_reference(const boost::urls::url_view_base& base, std::string_view reference) {
    const auto parsed = boost::urls::parse_uri_reference(reference);
    if (!parsed) return Error(parsed.error().message());
    boost::urls::url resolved;
    if (const auto outcome = boost::urls::resolve(base, *parsed, resolved); !outcome)
        return Error(outcome.error().message());
    return resolved;
}

int effective_port(const boost::urls::url_view_base& url) {
    // An address ending in a bare ":" has a port that is empty, and it also takes the default.
    if (url.has_port() && !url.port().empty()) return url.port_number();
    const auto port = boost::urls::default_port(url.scheme_id());
    return port;
}

bool same_origin(const boost::urls::url_view_base& a, const boost::urls::url_view_base& b) {
    return ascii_lowercase(a.scheme()) == ascii_lowercase(b.scheme()) &&
           ascii_lowercase(a.encoded_host()) == ascii_lowercase(b.encoded_host()) &&
           effective_port(a) == effective_port(b);
}

}  // namespace vantrel::net
