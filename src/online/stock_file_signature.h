#pragma once
// The file formats a stock download may have, and the first bytes each must
// start with, so that a page or an error text saved under a media name is
// refused before anything probes it.

#include <cstddef>
#include <string_view>

namespace vantrel::online {

// How many of a file's first bytes the check looks at.
inline constexpr std::size_t kStockSignatureBytes = 16;

// One of the 13 lower-case extensions: jpg, jpeg, png, webp, mp4, m4a,
// webm, mp3, wav, flac, ogg, aiff, aif.
bool is_accepted_stock_extension(std::string_view extension);

// Whether `head` (the file's first bytes, up to 16) starts the way a file
// of the accepted `extension` does; false for any other extension.
bool matches_stock_signature(std::string_view extension, std::string_view head);

}  // namespace vantrel::online
