/*
 * Turns the parser's empty result into an Error, so that callers can pass a bad id on.
 */
#include "online/uuid_check.h"

namespace vantrel::online {

Result<UuidBytes> require_uuid(std::string_view text) {
    const auto parsed = parse_uuid(text);
    if (!parsed) return Error("invalid UUID: expected 32 hexadecimal digits, hyphenated, braced or with urn:uuid:");
    return *parsed;
}

}  // namespace vantrel::online
