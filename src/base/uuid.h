#pragma once
// Random (version 4) UUIDs and parsing of their four text forms.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

using UuidBytes = std::array<std::uint8_t, 16>;

// Lowercase hyphenated text (8-4-4-4-12) of a fresh random UUID.
std::string new_uuid_v4();

// Accepts 32 hex digits, the hyphenated form, "urn:uuid:" + hyphenated and
// "{" + hyphenated + "}", in either letter case.
std::optional<UuidBytes> parse_uuid(std::string_view text);

std::string format_uuid(const UuidBytes& bytes);

}  // namespace vantrel
