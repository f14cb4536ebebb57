#pragma once
// Readers of tool arguments shared by the tool bodies. Optional members of the
// wrong JSON type count as missing; required ones fail with a fixed message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::tools {

// arguments.expectedRevision as a non-negative integer, else
// "需要 expectedRevision" (3.0, -1, "3" and null all fail).
Result<std::uint64_t> get_expected_revision(const Json& arguments);

// The text elements of `array`, in order; the first non-text element fails
// with `message` and nothing is collected.
Result<std::vector<std::string>> collect_string_list(const Json& array, std::string_view message);

// arguments.trackIds: nullopt when missing, else its texts.
Result<std::optional<std::vector<std::string>>> get_track_ids_argument(const Json& arguments);

// The member as text when it is one.
std::optional<std::string> optional_string_argument(const Json& arguments, std::string_view key);

// Position of the first clip whose "id" equals arguments.clipId.
std::optional<std::size_t> position_of_clip_by_clip_id(const Json& clips, const Json& arguments);

// "<id>: <text>" for each object of `objects` (an array), in order; the first
// object without a text "id" or "text" fails with the missing-field error and
// nothing is listed.
Result<std::vector<std::string>> format_id_text_lines(const Json& objects);

// Copies of the records whose projectId is the given text; all without one.
std::vector<Json> filter_by_project_id(const std::vector<Json>& records, const std::optional<std::string>& project_id);

}  // namespace vantrel::tools
