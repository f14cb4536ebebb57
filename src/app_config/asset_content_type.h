#pragma once

#include <string_view>

namespace vantrel::app_config {

// The Content-Type of an embedded file: by the extension of `path`, else by
// the leading bytes of `content` (PNG, WOFF2), else a byte stream.
std::string_view asset_content_type(std::string_view path, std::string_view content);

}  // namespace vantrel::app_config
