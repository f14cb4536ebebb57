#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::app_config {

// The bytes of one whole brotli stream, decoded through 4,096-byte input and
// output windows into a buffer first sized to the compressed length. Nothing
// when the stream is malformed, ends early or is followed by other bytes.
std::optional<std::string> brotli_decompress(const std::uint8_t* compressed, std::size_t size);

}  // namespace vantrel::app_config
