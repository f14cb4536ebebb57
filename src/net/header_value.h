#pragma once
// What HTTP allows in a header field's value. A carriage return or line feed
// in a value would end the field and start another one of the sender's
// choosing, so every value that comes from outside is checked with this.

#include <string_view>

namespace vantrel::net {

// True when `value` holds no control character but the tab.
bool is_valid_header_value(std::string_view value);

}  // namespace vantrel::net
