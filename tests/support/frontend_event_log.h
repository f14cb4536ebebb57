#pragma once
// Records the events sent to the front end while it lives.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace vantrel::testing {

struct FrontendEvent {
    std::string name;
    std::string payload;  // compact JSON text, as the sink receives it
    Json value() const;
};

// Installs the process's front-end event sink (there is one) and removes it
// again on destruction. Events may come from any thread, also from a job
// that ends after the log: the sink shares the recorded events, so a late
// event lands in them rather than in freed memory.
class FrontendEventLog {
public:
    FrontendEventLog();
    ~FrontendEventLog();
    FrontendEventLog(const FrontendEventLog&) = delete;
    FrontendEventLog& operator=(const FrontendEventLog&) = delete;

    std::vector<FrontendEvent> events() const;
    // "name payload" for each event, to compare whole sequences.
    std::vector<std::string> lines() const;
    // The payload texts, and the payloads, of the events named `name`.
    std::vector<std::string> payload_texts(std::string_view name) const;
    std::vector<Json> payloads(std::string_view name) const;
    // The numeric "progress" of each "job-progress" event.
    std::vector<double> job_progress() const;
    void clear();

private:
    struct Recorded {
        std::mutex mutex;
        std::vector<FrontendEvent> events;
    };
    std::shared_ptr<Recorded> recorded_ = std::make_shared<Recorded>();
};

}  // namespace vantrel::testing
