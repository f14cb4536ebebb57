#pragma once
// Cover templates: the built-in ones and the user's own, kept in the data
// directory's "cover-templates" folder, one folder per template named by its
// UUID, with a private copy of the background picture. Blocking (files,
// picture resolution): async callers run these on the blocking pool.

#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cover {

// The six built-in entries, then the personal ones exactly as stored, newest
// `createdAt` first (stable; those without one last). The project must
// exist. One personal template that cannot be read or whose cover no longer
// passes validate_cover fails the whole listing with its message.
Result<Json> list_cover_templates(std::string_view project_id);

// Stores the cover as a new personal template named by the trimmed name
// (1 to 80 characters: "模板名称需为 1–80 字"); a background is copied in and
// becomes the template's own ("library"). The template appears whole, by one
// rename of its staging folder, or not at all. Result: the stored record.
Result<Json> save_cover_template(std::string_view project_id, std::string_view name, const Json& cover);

}  // namespace vantrel::cover
