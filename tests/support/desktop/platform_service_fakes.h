#pragma once
// The window system's dialogs, clipboard and opener without a display: the
// dialogs answer from a script, the clipboard and the opener record what
// they were asked. For tests and the desktop harness.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "desktop/clipboard.h"
#include "desktop/file_dialogs.h"
#include "desktop/opener.h"

namespace vantrel::testing {

// {kind, title?, filter? {name, extensions}, startFolder?, fileName?}
Json dialog_request_json(const desktop::DialogRequest& request);

using RecordLine = std::function<void(const Json& line)>;

// Counts the calls made on a thread of the runtime's I/O threads, where no
// wait on the window system or an outside program may happen.
class IoThreadWatch {
public:
    void note_call();
    int calls_on_io_threads() const { return calls_on_io_threads_.load(); }

private:
    std::atomic<int> calls_on_io_threads_{0};
};

class ScriptedDialogs : public desktop::DialogService {
public:
    // `on_record` sees {"dialog": request} as each dialog opens.
    explicit ScriptedDialogs(RecordLine on_record = {});

    // The answer of the next dialog; once the script is used up, every
    // dialog is dismissed.
    void answer_next(desktop::DialogAnswer answer);

    // Answers before it returns.
    void show(const desktop::DialogRequest& request, desktop::DialogDone done) override;
    std::vector<Json> shown() const;

private:
    RecordLine on_record_;
    mutable std::mutex mutex_;
    std::deque<desktop::DialogAnswer> script_;
    std::vector<Json> shown_;
};

class RecordingClipboard : public desktop::Clipboard, public IoThreadWatch {
public:
    explicit RecordingClipboard(RecordLine on_record = {});
    Result<void> write_text(std::string_view text) override;
    std::vector<std::string> written() const;

private:
    RecordLine on_record_;
    mutable std::mutex mutex_;
    std::vector<std::string> written_;
};

class RecordingOpener : public desktop::Opener, public IoThreadWatch {
public:
    // `on_record` sees {"opened": {kind, target}} with kind "folder", "url"
    // or "reveal".
    explicit RecordingOpener(RecordLine on_record = {});

    // What the next calls report: the opening program could not start (an
    // error text), or it ended without success.
    void fail_to_start(std::optional<std::string> message);
    void end_unsuccessfully(bool unsuccessful);

    Result<bool> open_folder(const std::filesystem::path& folder) override;
    Result<void> open_url(std::string_view url) override;
    Result<bool> reveal_file(const std::filesystem::path& path) override;

    // Every call made, {kind, target}, in order.
    std::vector<Json> calls() const;

private:
    Result<bool> record(const char* kind, std::string target);

    RecordLine on_record_;
    mutable std::mutex mutex_;
    std::optional<std::string> start_failure_;
    bool unsuccessful_ = false;
    std::vector<Json> calls_;
};

// Registers a fresh set of the three for the life of the object and removes
// them afterwards.
struct FakePlatformServices {
    explicit FakePlatformServices(const RecordLine& on_record = {});
    ~FakePlatformServices();
    FakePlatformServices(const FakePlatformServices&) = delete;
    FakePlatformServices& operator=(const FakePlatformServices&) = delete;

    std::shared_ptr<ScriptedDialogs> dialogs;
    std::shared_ptr<RecordingClipboard> clipboard;
    std::shared_ptr<RecordingOpener> opener;
};

}  // namespace vantrel::testing
