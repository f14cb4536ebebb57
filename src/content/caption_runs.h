#pragma once
// A caption's text cut into plain and emphasised pieces for drawing.

#include <string>
#include <vector>

#include "base/json.h"

namespace vantrel::content {

struct CaptionRun {
    std::string text;
    bool emphasised = false;

    bool operator==(const CaptionRun&) const = default;
};

// The runs of the caption's `text`: its `highlights` phrases emphasised
// where they occur (the longer phrase wins where two start together), or
// the whole text, emphasised when `highlight` is true. Never fails.
std::vector<CaptionRun> split_caption_runs(const Json& caption);

}  // namespace vantrel::content
