/*
 * Turns one moment of a project's timeline into a stored PNG by reusing the export's ffmpeg
 * command. The document is read, and its revision and the requested time are checked, before any
 * folder is made. Captions are then drawn, the export arguments are cut down to one picture on
 * standard output, and the bytes go into the project folder. A failed step ends the render with
 * its error, and writing the frame is the last step.
 */
#include "media/timeline_frame.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/number_text.h"
#include "base/timeline_clips.h"
#include "base/uuid.h"
#include "media/caption_frames_hook.h"
#include "media/export_command.h"
#include "media/media_tool.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::media {

namespace {

namespace fs = std::filesystem;

// The caption pictures of one capture, removed however the capture ends.
struct CaptureFolder {
    fs::path path;
    ~CaptureFolder() {
        std::error_code ignored;
        // The overload with an error_code reports a failed removal instead of throwing, and an
        // exception leaving a destructor would end the program.
        fs::remove_all(path, ignored);
    }
};

Result<CaptureFolder> create_capture_folder(std::string_view project_id) {
    const fs::path project_folder = TRY(store::find_project_directory(project_id));
    const fs::path path = project_folder / ("cover-capture-" + new_uuid_v4());
    std::error_code error;
    // create_directory also returns false, with no error set, when the folder already exists, so
    // that case needs a text of its own.
    if (!fs::create_directory(path, error)) return Error(error ? error.message() : "File exists");
    return CaptureFolder{path};
}

// The export's list cut down to one PNG picture at `seconds` on standard
// output: the graph's sound ends in a null sink, and the seek applies to the
// output so that the whole graph runs up to that moment.
Result<std::vector<std::string>> single_frame_arguments(std::vector<std::string> args, double seconds) {
    const auto graph = find_filter_complex_arg(args);
    if (!graph || *graph + 1 >= args.size()) return Error("缺少合成参数");
    // The maps after the picture's are cut off below, and ffmpeg refuses a graph with a labelled
    // output that nothing consumes; the sink takes up [audio].
    args[*graph + 1] += ";[audio]anullsink";
    const auto map = position_of_map_arg(args);
    if (!map || *map + 1 >= args.size()) return Error("缺少画面输出");
    // Copied before the resize destroys it. The graph has to stand before this map, or the resize
    // would cut it off as well.
    const std::string picture = args[*map + 1];
    args.resize(*map);
    args.insert(args.end(), {"-map", picture, "-ss", f64_to_string(seconds), "-frames:v", "1", "-an", "-c:v", "png",
                             "-f", "image2pipe", "pipe:1"});
    return args;
}

}  // namespace

Task<Result<Json>> render_timeline_frame(std::string_view project_id, std::uint64_t expected_revision,
                                         double seconds) {
    const std::string project(project_id);
    auto read = co_await run_blocking([&project] { return store::read_project_document(project); });
    const Json document = CO_TRY(std::move(read));
    const Json* revision = json_member(document, "revision");
    // The type is tested before get, so a missing, negative, fractional or text revision counts as
    // a mismatch.
    if (!revision || !revision->is_number_unsigned() || revision->get<std::uint64_t>() != expected_revision)
        co_return Error("项目已更新，请刷新后重新选帧");

    const Json& timeline = member_or_null(document, "timeline");
    const double duration = compute_timeline_duration(timeline);
    // The end is exclusive: with a duration of 12.5, 12.49 passes and 12.5 is refused. An empty
    // timeline of duration 0 has no valid moment, and the negated comparison also refuses a NaN
    // duration.
    if (!std::isfinite(seconds) || seconds < 0 || !(seconds < duration)) co_return Error("选帧时间需在成片范围内");
    // Negative zero gets past the range test because −0 < 0 is false; assigning 0 drops the sign
    // before the value reaches the ffmpeg arguments and the record.
    if (seconds == 0) seconds = 0;  // −0 is the start

    const CaptureFolder folder = CO_TRY(create_capture_folder(project_id));
    auto captions = co_await run_blocking([&] { return render_caption_frames(timeline, folder.path); });
    const std::optional<fs::path> caption_list = CO_TRY(std::move(captions));
    std::vector<std::string> args = CO_TRY(build_export_command(document, "png", "pipe:1", caption_list));
    args = CO_TRY(single_frame_arguments(std::move(args), seconds));
    auto rendered = co_await run_media_tool("ffmpeg", std::move(args));
    const std::string picture = CO_TRY(std::move(rendered));
    // ffmpeg can succeed without output when no frame follows the seek point, so an empty result
    // is refused before a file is written.
    if (picture.empty()) co_return Error("此时间没有可用画面，请重新选帧");

    const std::string frame_id = new_uuid_v4();
    const fs::path project_folder = CO_TRY(store::find_project_directory(project_id));
    const fs::path frame = project_folder / ("cover-frame-" + frame_id + ".png");
    CO_TRY(write_bytes_atomically(frame, picture, sibling_temp_path(frame, new_uuid_v4() + ".tmp"), 0644));
    // The id is the one in the file name, so the record is enough to find the picture.
    co_return Json{{"kind", "frame"}, {"id", frame_id}, {"seconds", seconds}, {"revision", expected_revision}};
}

}  // namespace vantrel::media
