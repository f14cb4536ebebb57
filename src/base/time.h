#pragma once
// The one time-stamp form of every record: RFC 3339, UTC, milliseconds, "Z".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// `unix_seconds` since 1970-01-01T00:00:00Z; `nanos` of 1,000,000,000 or
// more marks a leap second, written as second 60. Milliseconds truncate.
std::string format_rfc3339_millis(std::int64_t unix_seconds, std::uint32_t nanos);
std::string now_rfc3339();

// Milliseconds since the Unix epoch of an RFC 3339 date-time (any offset,
// any number of fraction digits, truncated); nullopt when it does not parse.
std::optional<std::int64_t> parse_rfc3339_millis(std::string_view text);

std::int64_t unix_time_millis();
std::int64_t unix_time_micros();

}  // namespace vantrel
