/*
 * Turns a dialog described as data into an awaited answer, and builds the descriptions that
 * operations use. The builders only fill in a DialogRequest; show_dialog passes it to the service
 * held in the process hook and suspends on a one-shot channel until the completion sends an answer
 * or is dropped. The service must be registered before a dialog is asked for, otherwise the call
 * ends in an error.
 */
#include "desktop/file_dialogs.h"

#include <system_error>

#include "base/oneshot_channel.h"
#include "base/process_hook.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;
using Kind = DialogRequest::Kind;

constinit ProcessHook<std::shared_ptr<DialogService>> dialog_service;

std::string in_language(bool chinese, const char* english, const char* chinese_text) {
    return chinese ? chinese_text : english;
}

// The error_code overload keeps the check from throwing: a missing path, a plain file or a path
// that cannot be examined all give nullopt, which leaves the request without a start folder.
std::optional<fs::path> existing_folder(const fs::path& folder) {
    std::error_code ignored;
    if (fs::is_directory(folder, ignored)) return folder;
    return std::nullopt;
}

}  // namespace

void set_dialog_service(std::shared_ptr<DialogService> service) { dialog_service.set(std::move(service)); }

Task<Result<DialogAnswer>> show_dialog(DialogRequest request) {
    const auto service = dialog_service.get();
    // The two tests cover a hook that yields nothing and one that yields a null service.
    if (!service || !*service) co_return Error("File dialogs are not available in this process");
    // std::function needs a copyable target, so the completion below holds the sender through a
    // shared_ptr, and copies of the completion share one sender.
    auto [sender, receiver] = make_oneshot_channel<DialogAnswer>();
    // Only the completion holds the sender: once the window system drops it
    // unanswered, the wait ends as a dismissal.
    (*service)->show(request, [sender = std::make_shared<OneShotSender<DialogAnswer>>(std::move(sender))](
                                  DialogAnswer answer) { sender->send(std::move(answer)); });
    std::optional<DialogAnswer> answer = co_await receiver.receive();
    // The outer optional is empty when the sender went away unanswered, the inner one when the
    // service reported a dismissal. Both return as an empty DialogAnswer inside a successful
    // Result.
    co_return answer ? std::move(*answer) : DialogAnswer();
}

DialogRequest video_import_dialog(bool chinese) {
    return {.kind = Kind::open_file,
            .filter = FileFilter{in_language(chinese, "Video", "视频"), {"mp4", "mov", "mkv", "webm"}}};
}

DialogRequest media_import_dialog(bool chinese) {
    return {.kind = Kind::open_files,
            .title = in_language(chinese, "Import project media", "导入项目素材"),
            .filter = FileFilter{in_language(chinese, "Media", "媒体"),
                                 {"mp4", "mov", "mkv", "webm", "m4v", "avi", "mp3", "wav", "m4a", "aac", "flac", "ogg",
                                  "png", "jpg", "jpeg", "webp", "bmp"}}};
}

DialogRequest cover_image_dialog() {
    return {.kind = Kind::open_file, .filter = FileFilter{"封面图片", {"png", "jpg", "jpeg", "webp"}}};
}

DialogRequest project_location_dialog(bool chinese, const fs::path& current) {
    return {.kind = Kind::choose_folder,
            .title = in_language(chinese, "Choose project location", "选择项目保存位置"),
            .start_folder = existing_folder(current)};
}

// The folder is passed on as given, without the existence check that project_location_dialog
// makes.
DialogRequest video_export_dialog(bool chinese, const fs::path& exports_folder, std::string file_name) {
    return {.kind = Kind::save_file,
            .filter = FileFilter{in_language(chinese, "MP4 video", "MP4 视频"), {"mp4"}},
            .start_folder = exports_folder,
            .file_name = std::move(file_name)};
}

DialogRequest cover_export_dialog(std::string file_name) {
    return {.kind = Kind::save_file, .filter = FileFilter{"PNG 封面", {"png"}}, .file_name = std::move(file_name)};
}

DialogRequest cover_group_export_dialog() { return {.kind = Kind::choose_folder, .title = "选择封面导出目录"}; }

}  // namespace vantrel::desktop
