#pragma once
// A stand-in for the animation renderer script, run by the real Node.js
// where an installed program finds its renderer, and the frames folder that
// the motion-graphics side prepares for it.

#include <cstddef>
#include <filesystem>

#include "base/json.h"
#include "tests/support/executable_directory.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

// Speaks the renderer's contract: reads the request named by its second
// argument, draws `frames` test pictures of `size` at `fps` with FFmpeg into
// `framesPath`, reports progress, and writes `manifest`. `fail`, `dropFrame`
// and `sleepMs` make it misbehave; every run appends a line to runs.log.
// Installed for the lifetime of the object.
class FakeMotionRenderer {
public:
    FakeMotionRenderer();

private:
    TempDir dir_;
    ScopedExecutableDirectory installed_{dir_.path()};
};

// Prepares an animation's frames folder as the motion-graphics side leaves
// it: the renderer's request, asking for `frames` pictures.
void write_render_request(const std::filesystem::path& folder, unsigned frames, const Json& manifest,
                          Json extra = Json::object());

// How often the stand-in ran for `folder`.
std::size_t renderer_runs(const std::filesystem::path& folder);

}  // namespace vantrel::testing
