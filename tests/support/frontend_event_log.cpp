/*
 * Collects the events sent to the front end and offers tests several views of them. The sink
 * appends to the shared record under its mutex. events() copies the record under the same mutex,
 * and the other readers filter and parse such a copy, so a slow reader does not hold up the
 * threads that send events.
 */
#include "tests/support/frontend_event_log.h"

#include "base/frontend_events.h"
#include "base/result.h"
#include "tests/support/page_corpus.h"

namespace vantrel::testing {

Json FrontendEvent::value() const { return MUST(parse_json(payload)); }

FrontendEventLog::FrontendEventLog() {
    set_frontend_event_sink([recorded = recorded_](std::string_view name, std::string_view payload) {
        // Called before the lock is taken, so the mutex covers nothing but the append.
        record_page_event(name, payload);
        const std::lock_guard lock(recorded->mutex);
        recorded->events.push_back(FrontendEvent{std::string(name), std::string(payload)});
    });
}

FrontendEventLog::~FrontendEventLog() { set_frontend_event_sink({}); }

std::vector<FrontendEvent> FrontendEventLog::events() const {
    const std::lock_guard lock(recorded_->mutex);
    return recorded_->events;
}

std::vector<std::string> FrontendEventLog::lines() const {
    std::vector<std::string> lines;
    for (const FrontendEvent& event : events()) lines.push_back(event.name + " " + event.payload);
    return lines;
}

std::vector<std::string> FrontendEventLog::payload_texts(std::string_view name) const {
    std::vector<std::string> texts;
    for (const FrontendEvent& event : events())
        if (event.name == name) texts.push_back(event.payload);
    return texts;
}

std::vector<Json> FrontendEventLog::payloads(std::string_view name) const {
    std::vector<Json> values;
    for (const FrontendEvent& event : events())
        if (event.name == name) values.push_back(event.value());
    return values;
}

std::vector<double> FrontendEventLog::job_progress() const {
    std::vector<double> values;
    // Events without a numeric progress are skipped, so the result can be shorter than
    // payloads("job-progress") and its positions need not match.
    for (const Json& job : payloads("job-progress"))
        if (job.contains("progress") && job["progress"].is_number()) values.push_back(job["progress"].get<double>());
    return values;
}

// The sink stays installed, so a test can clear the log and then look at the events of its next
// step alone.
void FrontendEventLog::clear() {
    const std::lock_guard lock(recorded_->mutex);
    recorded_->events.clear();
}

}  // namespace vantrel::testing
