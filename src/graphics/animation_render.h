#pragma once
// How a save renders an animation into its new frame folder: every frame at
// once, or (deferred) only the poster, with the frames left owed in
// render-request.json for a background render or the next export.

#include <filesystem>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::graphics {

struct SaveRender {
    const Json& document;  // the project as the save read it
    std::string project_id;
    std::string template_id;
    const Json& params;  // merged
    double duration = 0;
    std::filesystem::path frames_folder;
    bool deferred = false;
};

// The render summary: manifest.json of an immediate render (thumbnail.png
// required beside it), or the renderer's poster answer of a deferred one,
// whose svg is drawn into thumbnail.png. An immediate render reports
// progress into `job` and stops at its cancel marker.
Task<Result<Json>> render_animation_for_save(const SaveRender& render, Json& job);

}  // namespace vantrel::graphics
