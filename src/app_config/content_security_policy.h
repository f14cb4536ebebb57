#pragma once
// The page's content security policy: the configured text, and the form the
// shell sends with a page, with that page's script sources added.

#include <span>
#include <string>
#include <string_view>

namespace vantrel::app_config {

// The five directives, "; " between them; the text never changes.
std::string content_security_policy();

// `policy` with `sources` appended to `directive`; a directive the policy
// lacks is added at the end, beginning with "'self'". Without sources the
// policy comes back unchanged.
std::string extend_policy_directive(std::string_view policy, std::string_view directive,
                                    std::span<const std::string_view> sources);

}  // namespace vantrel::app_config
