/*
 * Builds one request for the renderer and then takes one of two paths. An immediate save runs the
 * renderer as a media job and reads back the manifest it leaves in the frame folder. A deferred
 * save asks for a poster only, draws its svg as the thumbnail and stores the request for the
 * frames still to be made. Both paths answer a JSON summary, and the first failing step ends the
 * render with its error.
 */
#include "graphics/animation_render.h"

#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "graphics/poster_thumbnail.h"
#include "graphics/renderer_run.h"
#include "graphics/scene_images.h"
#include "media/media_process_job.h"

namespace vantrel::graphics {
namespace {

namespace fs = std::filesystem;

// The renderer's request, members in their documented order, pictures
// included (their checks end the save).
Task<Result<Json>> build_render_request(const SaveRender& render) {
    const Json& timeline = member_or_null(render.document, "timeline");
    Json request = Json::object();
    request["mode"] = "frames";
    request["templateId"] = render.template_id;
    request["params"] = render.params;
    request["width"] = member_or_null(timeline, "width");
    request["height"] = member_or_null(timeline, "height");
    request["fps"] = member_or_null(timeline, "fps");
    request["duration"] = finite_or_null(render.duration);
    request["outputDir"] = render.frames_folder.string();
    auto pictures = add_scene_pictures(request, render.project_id, render.params);
    auto added = co_await std::move(pictures);
    CO_TRY(std::move(added));
    co_return request;
}

// Only the path is moved into the work; `request` is held by reference, so the caller must keep it
// alive and unchanged until the task has been awaited.
Task<Result<void>> write_request(fs::path path, const Json& request) {
    return run_blocking([path = std::move(path), &request] { return write_json_atomically(path, request); });
}

// `job` is passed by reference down to the media job, so the caller's record is the one that
// changes while the frames are rendered.
Task<Result<Json>> render_all_frames(const SaveRender& render, const Json& request, Json& job) {
    auto writing = write_renderer_input(render.frames_folder / "input.json", request);
    auto written = co_await std::move(writing);
    std::vector<std::string> args = CO_TRY(std::move(written));
    auto rendering = media::run_media_process_job(std::move(args), "node", job, render.duration);
    auto rendering_done = co_await std::move(rendering);
    CO_TRY(std::move(rendering_done));
    // Captures its own copy of the folder path, so the work on the blocking pool does not depend
    // on `render`.
    auto read = [folder = render.frames_folder]() -> Result<Json> {
        Json manifest = TRY(read_json_file(folder / "manifest.json"));
        // A manifest alone is not enough: the stored asset uses the thumbnail as its path, so its
        // absence fails the render as a missing file.
        if (!names_regular_file(folder / "thumbnail.png")) return Error::from_errno(ENOENT);
        return manifest;
    };
    auto reading = run_blocking(std::move(read));
    co_return co_await std::move(reading);
}

// Takes the request by value because it is changed twice: to poster mode for the run, then back to
// frames mode for the file that is kept.
Task<Result<Json>> render_poster(const SaveRender& render, Json request) {
    request["mode"] = "poster";
    auto running = run_renderer_tool(render.frames_folder / "input.json", request);
    auto running_done = co_await std::move(running);
    const std::string output = CO_TRY(std::move(running_done));
    Json poster = CO_TRY(parse_json(output));
    std::string svg(CO_TRY(require_string_field(poster, "svg")));
    auto drawing = render_poster_thumbnail(std::move(svg), render.frames_folder / "thumbnail.png");
    auto drawing_done = co_await std::move(drawing);
    CO_TRY(std::move(drawing_done));

    // The frames owed are those of the poster's completed parameters.
    request["mode"] = "frames";
    // Replaces the parameters the save sent, so the later frames are rendered from the same values
    // as the poster.
    request["params"] = member_or_null(poster, "params");
    auto owing = write_request(render.frames_folder / "render-request.json", request);
    auto owing_done = co_await std::move(owing);
    CO_TRY(std::move(owing_done));
    co_return poster;
}

}  // namespace

Task<Result<Json>> render_animation_for_save(const SaveRender& render, Json& job) {
    auto building = build_render_request(render);
    auto building_done = co_await std::move(building);
    Json request = CO_TRY(std::move(building_done));
    if (render.deferred) {
        auto poster = render_poster(render, std::move(request));
        co_return co_await std::move(poster);
    }
    auto frames = render_all_frames(render, request, job);
    co_return co_await std::move(frames);
}

}  // namespace vantrel::graphics
