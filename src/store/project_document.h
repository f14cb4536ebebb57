#pragma once
// The project document's default parts and its normalisation on read, which
// brings first-schema (single-source) documents into the current shape.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::store {

// 1920 × 1080 at 30 fps, tracks "v1" (video) and "a1" (audio), no clips, no
// captions.
Json default_timeline();

// The empty single-source record {path, name, duration, width, height, fps,
// hasAudio, size}.
Json default_legacy_media();

// Refuses a deleted document ("项目已删除"); gives a first-schema document its
// `assets` and `timeline`; adds a missing `renderRevision` as a copy of
// `revision`. Refuses documents that are not objects or whose `media` is
// neither an object nor null.
Result<Json> normalize_project_document(Json document);

}  // namespace vantrel::store
