#pragma once
// Which of a Pexels video's files to download.

#include "base/json.h"

namespace vantrel::online {

// Among the entries of `video_files` whose file_type is "video/mp4", the
// widest of at most 1920 pixels, else the narrowest wider one; the earliest
// on ties. A missing or non-integer width ranks as 1920 pixels away, not
// wider. Null when there is no MP4 entry (or `video_files` is no array).
const Json* pick_pexels_video_file(const Json& video_files);

}  // namespace vantrel::online
