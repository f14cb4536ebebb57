#pragma once
// An asset's transcript: its own JSON file beside project.json, made by
// importing Whisper-style JSON, refused on load once the asset's file has
// changed. Never part of the project document, so no project lock is taken.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::content {

// <project folder>/transcript-<assetId>.json for an asset of the project;
// "素材 ID 无效" unless the id is ASCII letters, digits and "-".
Result<std::filesystem::path> transcript_file_path(std::string_view project_id, std::string_view asset_id);

// Checks the whole input, then replaces the asset's transcript file and
// announces "project-changed" {projectId}. Nothing is written on failure.
Result<Json> ingest_transcript(std::string_view project_id, std::string_view asset_id, const Json& input);

// The stored transcript of the asset (the first asset without an id), after
// checking that the asset's file still has the path, size and modification
// time it had when the transcript was made.
Result<Json> load_asset_transcript(std::string_view project_id, const std::optional<std::string>& asset_id);

// {transcriptId, utterances}: the utterances whose text contains the query,
// ignoring case; an empty query keeps them all.
Result<Json> read_transcript_utterances(std::string_view project_id, const std::optional<std::string>& asset_id,
                                        std::string_view query);

// The lower-cased `text` of the object (empty when not a text) contains the
// lower-cased query.
bool text_contains_query(const Json& object, std::string_view query);

// The first item whose `id` equals `id` as a JSON value (a missing id counts
// as null); "文稿 ID 不存在" when none does.
Result<const Json*> find_utterance_by_id(const std::vector<const Json*>& items, const Json& id);

}  // namespace vantrel::content
