#pragma once
// How a structured command's result reaches standard output: project
// documents cut to summaries, lists paged, fields selected on request, then
// one JSON text and a line feed.

#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "cli/cli_options.h"

namespace vantrel::cli {

// `tool` is the catalogue name of the tool that produced the value (empty
// for the command line's own commands; "tools" for the tools list).
Result<Json> shape_result(Json value, const OptionTable& options, std::string_view tool);

// Every project document inside `value`, at any depth, replaced by its
// summary; history removed everywhere first.
Json summarize_result(Json value);

// Filters (when `time_filter`) and windows `items` in place; returns the
// paging record {"total","offset","returned","hasMore"}.
Result<Json> page_items(Json& items, const OptionTable& options, bool time_filter);

// Projects an object, or each object of an array, onto the comma-separated
// dotted paths of `fields`.
Result<Json> select_fields(const Json& value, std::string_view fields);

// Compact JSON, or pretty with --pretty, and a line feed on standard output.
Result<void> print_result(const Json& value, const OptionTable& options);

}  // namespace vantrel::cli
