#pragma once
// What the backend sends the page during the tests, kept as a corpus that the
// front end's schemas are checked against: every answer of a front-end
// operation and every front-end event. Only while VANTREL_PAGE_CORPUS names a
// folder; each process writes its own file there, one JSON line per distinct
// record.

#include <string_view>

#include "base/json.h"

namespace vantrel::testing {

inline constexpr const char* kPageCorpusVariable = "VANTREL_PAGE_CORPUS";

// An operation's answer; `call_args` are the call's arguments, of which only
// the tool's name (operation "tool") is kept.
void record_page_answer(std::string_view operation, const Json& call_args, const Json& value);
// An event as the page receives it; a payload that is not JSON is kept as text.
void record_page_event(std::string_view name, std::string_view payload);
void record_page_event(std::string_view name, const Json& payload);

}  // namespace vantrel::testing
