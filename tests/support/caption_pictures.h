#pragma once
// A caption renderer for the media tests, which cannot use the captions
// library above them.

#include <filesystem>
#include <optional>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::testing {

// Draws each caption of `timeline` as a small picture into `folder` and
// lists them in a concat file, as the captions library does, so that caption
// folders are really used; none when the timeline has no captions.
Result<std::optional<std::filesystem::path>> draw_test_captions(const Json& timeline,
                                                                const std::filesystem::path& folder);

}  // namespace vantrel::testing
