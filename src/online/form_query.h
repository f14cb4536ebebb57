#pragma once
// Query pairs added to an address the way HTML forms encode them.

#include <string>
#include <utility>
#include <vector>

#include <boost/url/url.hpp>

namespace vantrel::online {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// Appends the pairs in order after any query the address has,
// application/x-www-form-urlencoded: space as "+", every byte but letters,
// digits and "*-._" percent-encoded.
void append_form_pairs(boost::urls::url& url, const QueryPairs& pairs);

}  // namespace vantrel::online
