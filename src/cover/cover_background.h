#pragma once
// The picture under a cover: a background record turned into the picture's
// bytes, MIME type and size. Only reads; nothing is cached between calls.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "cover/cover_record.h"

namespace vantrel::cover {

struct ResolvedBackground {
    std::string bytes;  // the file's bytes, never re-encoded
    std::string mime_type;  // "image/png", "image/jpeg" or "image/webp"
    double width = 0;  // finite and greater than 0, as is the height
    double height = 0;
};

// Pictures from files are refused above this size, before they are read.
inline constexpr std::uint64_t kMaxBackgroundBytes = std::uint64_t{32} << 20;

// `document` is the project's document as read by read_project_document.
// Each kind's checks run in a fixed order and the first failure is the
// result: a built-in picture by its exact id, a captured frame in the
// project folder, an image asset of the document, a personal template's
// picture in the data directory.
Result<ResolvedBackground> resolve_cover_background(std::string_view project_id, const Json& document,
                                                    const Background& background);

}  // namespace vantrel::cover
