#pragma once
// The project document: its default parts, and reading it, normalised so
// that first-schema (single-source) documents come in the current shape.

#include <filesystem>
#include <string_view>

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

// The normalised document; fails with "项目已删除", "项目 ID 与目录内容不匹配",
// or the error of finding, reading or parsing the file. Never writes.
Result<Json> read_project_document(std::string_view project_id);

// The checks of read_project_document on a document already parsed from
// the project's file: normalised, not deleted, holding `project_id`.
Result<Json> checked_project_document(Json parsed, std::string_view project_id);

// Whether a parsed document names `project_id` as its id.
bool document_holds_project(const Json& parsed, std::string_view project_id);

// As read_project_document, from the folder the caller has already found:
// a caller that also writes there must read the same file.
Result<Json> read_project_document_in(const std::filesystem::path& project_directory, std::string_view project_id);

}  // namespace vantrel::store
