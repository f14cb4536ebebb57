#pragma once
// The native file dialogs the operations ask for, described as data: the
// window system shows them (modal, on its main thread) through the
// registered DialogService, and tests script the answers.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::desktop {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without dots
};

struct DialogRequest {
    enum class Kind { open_file, open_files, choose_folder, save_file };
    Kind kind = Kind::open_file;
    std::optional<std::string> title;
    std::optional<FileFilter> filter;
    std::optional<std::filesystem::path> start_folder;
    std::optional<std::string> file_name;
};

// The chosen paths (one, except for open_files), or nothing when the user
// dismissed the dialog.
using DialogAnswer = std::optional<std::vector<std::filesystem::path>>;

// Called once with the user's answer, on whatever thread the window system
// answers on.
using DialogDone = std::function<void(DialogAnswer)>;

class DialogService {
public:
    virtual ~DialogService() = default;
    // Opens the dialog and returns without waiting for the user; `done`
    // receives the answer. Dropping `done` unanswered counts as dismissed.
    virtual void show(const DialogRequest& request, DialogDone done) = 0;
};

// The window system's dialogs for the rest of the process; null removes them.
void set_dialog_service(std::shared_ptr<DialogService> service);

// Waits for the answer without holding a thread of the runtime. Fails when
// no window system registered its dialogs.
Task<Result<DialogAnswer>> show_dialog(DialogRequest request);

// The seven dialogs; `chinese` is the interface language of the call.
DialogRequest video_import_dialog(bool chinese);
DialogRequest media_import_dialog(bool chinese);
DialogRequest cover_image_dialog();
// Starts in `current` when it exists as a folder.
DialogRequest project_location_dialog(bool chinese, const std::filesystem::path& current);
DialogRequest video_export_dialog(bool chinese, const std::filesystem::path& exports_folder, std::string file_name);
DialogRequest cover_export_dialog(std::string file_name);
DialogRequest cover_group_export_dialog();

}  // namespace vantrel::desktop
