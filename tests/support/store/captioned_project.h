#pragma once
// A stored project whose timeline holds given captions, for the code that
// reads captions and stores what it makes of them.

#include <filesystem>
#include <string>

#include "base/json.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

// {"id", "start", "end", "text"}, one second long.
Json caption_entry(const std::string& id, const std::string& text, double start = 0.0);

// The project kProjectId at revision 1 with `captions` as its timeline's
// "captions" (none at all for null); its folder.
std::filesystem::path write_captioned_project(const TempHome& home, const Json& captions);

}  // namespace vantrel::testing
