#include "base/number_parse.h"

#include <charconv>
#include <string>

namespace vantrel {

Result<std::uint64_t> parse_u64(std::string_view text) {
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    std::uint64_t value = 0;
    // from_chars accepts neither a sign nor spaces, so only digits remain to check.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return Error("无效数字: " + std::string(text));
    return value;
}

}  // namespace vantrel
