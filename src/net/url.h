#pragma once
// Addresses as the HTTP layer reads them (RFC 3986, Boost.URL).

#include <string>
#include <string_view>

#include <boost/url/url.hpp>
#include <boost/url/url_view_base.hpp>

#include "base/result.h"

namespace vantrel::net {

// An absolute address: a scheme and what follows; the parser's error otherwise.
Result<boost::urls::url> parse_absolute_url(std::string_view text);

// `reference` (absolute, or relative such as "/path" or "../x?y") resolved
// against `base` by the standard reference resolution.
Result<boost::urls::url> resolve_url_reference(const boost::urls::url_view_base& base, std::string_view reference);

// The port the address reaches: its own, else the scheme's default (0 when
// the scheme has none).
int effective_port(const boost::urls::url_view_base& url);

// Scheme, host and port compared (scheme and host without case; a missing
// port as the scheme's default).
bool same_origin(const boost::urls::url_view_base& a, const boost::urls::url_view_base& b);

}  // namespace vantrel::net
