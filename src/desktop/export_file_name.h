#pragma once
// The file name the export dialog proposes for a project and an optional
// range of its timeline.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "media/export_job.h"

namespace vantrel::desktop {

// The range of `exportVideo`'s arguments: none when `range` is absent or not
// an object; "选区入点无效" / "选区出点无效" when `in` / `out` is not a number.
Result<std::optional<media::ExportRange>> read_export_range(const Json& range);

// Whole seconds for a file name: halves away from zero, negatives 0,
// anything beyond the unsigned 64-bit range its maximum.
std::uint64_t rounded_seconds(double seconds);

// "<name>-v<revision>.mp4", the name cleaned with replace_chars and the
// revision as JSON text; with a range "-<in>s-<out>s.mp4" in place of the
// final ".mp4". "缺少字段 name" without a text name.
Result<std::string> proposed_export_name(const Json& document, const std::optional<media::ExportRange>& range);

// "<name>-封面-<width>x<height>.png", the name cleaned with replace_chars and
// the cover's width and height as JSON text; "缺少字段 name" without a text
// name.
Result<std::string> proposed_cover_name(const Json& document, const Json& cover);

}  // namespace vantrel::desktop
