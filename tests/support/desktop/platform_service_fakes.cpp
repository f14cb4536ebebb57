/*
 * Stands in for the dialogs, clipboard and opener, and keeps what each was asked. A call is stored
 * under the object's own mutex, then reported through the optional callback once the lock is
 * released, and only then answered. The tests set the answers beforehand and read copies of the
 * stored calls afterwards. FakePlatformServices registers one set of the three for the whole
 * process.
 */
#include "tests/support/desktop/platform_service_fakes.h"

#include "base/runtime.h"

namespace vantrel::testing {
namespace {

const char* kind_name(desktop::DialogRequest::Kind kind) {
    using Kind = desktop::DialogRequest::Kind;
    switch (kind) {
        case Kind::open_file: return "openFile";
        case Kind::open_files: return "openFiles";
        case Kind::choose_folder: return "chooseFolder";
        case Kind::save_file: return "saveFile";
    }
    return "";
}

void emit(const RecordLine& on_record, const Json& line) {
    // Calling an empty std::function throws, and the callback is optional.
    if (on_record) on_record(line);
}

}  // namespace

void IoThreadWatch::note_call() {
    // Asks the executor whether the current thread is running it, so calls from other threads
    // leave the count unchanged.
    if (runtime_context().get_executor().running_in_this_thread()) ++calls_on_io_threads_;
}

Json dialog_request_json(const desktop::DialogRequest& request) {
    Json json{{"kind", kind_name(request.kind)}};
    // A missing option leaves its key out instead of writing null, so a request with only a title
    // gives just kind and title.
    if (request.title) json["title"] = *request.title;
    if (request.filter) json["filter"] = Json{{"name", request.filter->name}, {"extensions", request.filter->extensions}};
    if (request.start_folder) json["startFolder"] = request.start_folder->string();
    if (request.file_name) json["fileName"] = *request.file_name;
    return json;
}

ScriptedDialogs::ScriptedDialogs(RecordLine on_record) : on_record_(std::move(on_record)) {}

void ScriptedDialogs::answer_next(desktop::DialogAnswer answer) {
    const std::lock_guard lock(mutex_);
    script_.push_back(std::move(answer));
}

void ScriptedDialogs::show(const desktop::DialogRequest& request, desktop::DialogDone done) {
    const Json shown = dialog_request_json(request);
    // Stays default-constructed when the script is empty, which is the dismissed answer.
    desktop::DialogAnswer answer;
    {
        // The lock ends before the callbacks run: the mutex is not recursive, so a callback that
        // opens another dialog or reads shown() would otherwise deadlock.
        const std::lock_guard lock(mutex_);
        shown_.push_back(shown);
        if (!script_.empty()) {
            answer = std::move(script_.front());
            script_.pop_front();
        }
    }
    emit(on_record_, Json{{"dialog", shown}});
    done(std::move(answer));
}

std::vector<Json> ScriptedDialogs::shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
}

RecordingClipboard::RecordingClipboard(RecordLine on_record) : on_record_(std::move(on_record)) {}

Result<void> RecordingClipboard::write_text(std::string_view text) {
    note_call();
    {
        const std::lock_guard lock(mutex_);
        written_.emplace_back(text);
    }
    emit(on_record_, Json{{"clipboard", std::string(text)}});
    return ok();
}

std::vector<std::string> RecordingClipboard::written() const {
    const std::lock_guard lock(mutex_);
    return written_;
}

RecordingOpener::RecordingOpener(RecordLine on_record) : on_record_(std::move(on_record)) {}

void RecordingOpener::fail_to_start(std::optional<std::string> message) {
    const std::lock_guard lock(mutex_);
    start_failure_ = std::move(message);
}

void RecordingOpener::end_unsuccessfully(bool unsuccessful) {
    const std::lock_guard lock(mutex_);
    unsuccessful_ = unsuccessful;
}

// The common path of the three opener calls. A set start failure wins over an unsuccessful end;
// without either the result is true. Both settings stay in force for later calls until they are
// changed.
Result<bool> RecordingOpener::record(const char* kind, std::string target) {
    note_call();
    const Json call{{"kind", kind}, {"target", std::move(target)}};
    std::optional<std::string> failure;
    bool unsuccessful = false;
    {
        const std::lock_guard lock(mutex_);
        // Stored before the outcome is decided, so a call that is made to fail still shows up in
        // calls().
        calls_.push_back(call);
        failure = start_failure_;
        unsuccessful = unsuccessful_;
    }
    emit(on_record_, Json{{"opened", call}});
    if (failure) return Error(*failure);
    return !unsuccessful;
}

Result<bool> RecordingOpener::open_folder(const std::filesystem::path& folder) {
    return record("folder", folder.string());
}

Result<void> RecordingOpener::open_url(std::string_view url) {
    // Passes on a start failure but drops the bool, so end_unsuccessfully() has no effect on
    // opening a URL.
    TRY(record("url", std::string(url)));
    return ok();
}

Result<bool> RecordingOpener::reveal_file(const std::filesystem::path& path) { return record("reveal", path.string()); }

std::vector<Json> RecordingOpener::calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

FakePlatformServices::FakePlatformServices(const RecordLine& on_record)
    : dialogs(std::make_shared<ScriptedDialogs>(on_record)),
      clipboard(std::make_shared<RecordingClipboard>(on_record)),
      opener(std::make_shared<RecordingOpener>(on_record)) {
    // The registry and this object share ownership, so a test can script and inspect the same
    // fakes that the code under test calls.
    desktop::set_dialog_service(dialogs);
    desktop::set_clipboard(clipboard);
    desktop::set_opener(opener);
}

FakePlatformServices::~FakePlatformServices() {
    // Clears the registration rather than restoring an earlier one, so the lifetimes of two such
    // objects must not overlap: the end of one would unregister the other's fakes.
    desktop::set_dialog_service(nullptr);
    desktop::set_clipboard(nullptr);
    desktop::set_opener(nullptr);
}

}  // namespace vantrel::testing
