/*
 * Appends test records as JSON lines to a file in the folder named by the environment, and does
 * nothing when none is named. The record_page functions each wrap their input in a small JSON
 * object and hand it to one process-wide writer. That writer turns the object into a line, drops
 * it if the line was written before, and otherwise appends it under a mutex.
 */
#include "tests/support/page_corpus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>

#include "base/files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// An empty variable counts as unset, so callers need only a null check.
const char* corpus_folder() {
    const char* folder = std::getenv(kPageCorpusVariable);
    return folder && *folder ? folder : nullptr;
}

class CorpusFile {
public:
    void write(const Json& record) {
        const char* folder = corpus_folder();
        if (!folder) return;
        std::string line = to_compact_json(record) + "\n";
        // One lock covers both the duplicate check and the append, so two threads cannot both
        // write the same line or mix their output.
        const std::lock_guard lock(mutex_);
        // Tests repeat the same answers many times over; one copy says as much.
        if (!written_.insert(std::hash<std::string>{}(line)).second) return;
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        // The process id in the name keeps test programs that run in parallel out of each other's
        // files.
        const fs::path path = fs::path(folder) / (std::to_string(::getpid()) + ".jsonl");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        (void)write_all(fd, line);
        ::close(fd);
    }

private:
    std::mutex mutex_;
    std::unordered_set<std::size_t> written_;
};

CorpusFile& corpus() {
    static CorpusFile* file = new CorpusFile;  // never destroyed: events may come while the process ends
    return *file;
}

}  // namespace

void record_page_answer(std::string_view operation, const Json& call_args, const Json& value) {
    if (!corpus_folder()) return;
    Json record = Json::object();
    record["answer"] = std::string(operation);
    if (operation == "tool" && call_args.is_object() && call_args.contains("name")) record["tool"] = call_args["name"];
    record["value"] = value;
    corpus().write(record);
}

void record_page_event(std::string_view name, const Json& payload) {
    if (!corpus_folder()) return;
    Json record = Json::object();
    record["event"] = std::string(name);
    record["payload"] = payload;
    corpus().write(record);
}

void record_page_event(std::string_view name, std::string_view payload) {
    // Checked here as well as in the overload below, so that nothing is parsed while recording is
    // off.
    if (!corpus_folder()) return;
    record_page_event(name, parse_json(payload).value_or(Json(std::string(payload))));
}

}  // namespace vantrel::testing
