#pragma once
// Test builds only: file dialogs answered from a file instead of by a
// person, so that a test driving the real window needs no typing into GTK's
// file chooser. Dialog n of the run takes line n of the file (read when the
// dialog opens, so the test may add lines as it goes): the chosen paths,
// tab-separated; an empty or missing line dismisses the dialog.

#include <atomic>
#include <filesystem>

#include "desktop/file_dialogs.h"

namespace vantrel::shell {

class ScriptedFileDialogs : public desktop::DialogService {
public:
    explicit ScriptedFileDialogs(std::filesystem::path answers) : answers_(std::move(answers)) {}
    void show(const desktop::DialogRequest& request, desktop::DialogDone done) override;

private:
    std::filesystem::path answers_;
    std::atomic<std::size_t> shown_ = 0;
};

}  // namespace vantrel::shell
