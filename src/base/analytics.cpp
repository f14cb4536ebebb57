/*
 * Builds usage events as JSON and passes them to one process-wide sender. track_feature_started()
 * reads the epoch, records a "started" event and returns a FeatureUsage that remembers that epoch;
 * finishing or destroying it records the outcome under the same epoch. The switch, the epoch and
 * the sender are globals shared by all callers, and record_analytics_event() consults them again
 * for each event.
 */
#include "base/analytics.h"

#include <algorithm>
#include <atomic>

#include "base/process_hook.h"
#include "base/time.h"
#include "base/uuid.h"

namespace vantrel {
namespace {

// Sequentially consistent, so that a preference change and the epoch it
// raises are seen in the order they were made.
std::atomic<bool> switch_on{true};
std::atomic<std::uint64_t> epoch_counter{0};
constinit ProcessHook<AnalyticsSender> analytics_sender;

constexpr std::int64_t kMaxDurationMs = 259'200'000;  // 72 hours

}  // namespace

bool analytics_enabled() { return switch_on.load(); }
bool set_analytics_enabled(bool enabled) { return switch_on.exchange(enabled); }

std::uint64_t analytics_epoch() { return epoch_counter.load(); }
void raise_analytics_epoch() { epoch_counter.fetch_add(1); }

bool set_analytics_sender(AnalyticsSender sender) { return analytics_sender.set_if_unset(std::move(sender)); }
void reset_analytics_sender_for_testing() { analytics_sender.reset(); }

void send_analytics_message(Json message) {
    if (const auto sender = analytics_sender.get()) sender->send(std::move(message));
}

void clear_analytics_queue() {
    // Raised before the message goes out, so that work begun earlier stops passing the epoch check
    // first. In the other order, an old event could still pass it and land behind the clear
    // message.
    raise_analytics_epoch();
    send_analytics_message(Json{{"control", "clear"}});
}

void record_analytics_event(std::uint64_t epoch, std::string_view name, Json params) {
    // The caller passes the epoch its work began under: work begun at 3 and ended after a raise to
    // 4 reports nothing.
    if (epoch != analytics_epoch() || !analytics_enabled()) return;
    const auto sender = analytics_sender.get();
    if (!sender) return;
    Json event = Json::object();
    event["epoch"] = epoch;
    event["event_id"] = new_uuid_v4();
    event["name"] = std::string(name);
    event["timestamp_micros"] = json_integer(unix_time_micros());
    event["params"] = std::move(params);
    sender->send(std::move(event));
}

std::uint64_t reported_duration_ms(std::int64_t millis) {
    // Clamped before the cast, since -5 would otherwise become a huge unsigned number instead of
    // 0.
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(millis, 0, kMaxDurationMs));
}

std::uint64_t reported_duration_ms(std::chrono::nanoseconds elapsed) {
    return reported_duration_ms(std::chrono::floor<std::chrono::milliseconds>(elapsed).count());
}

FeatureUsage::FeatureUsage(std::string feature, std::uint64_t epoch)
    : feature_(std::move(feature)), started_(std::chrono::steady_clock::now()), epoch_(epoch) {}

FeatureUsage::FeatureUsage(FeatureUsage&& other) noexcept
    : feature_(std::move(other.feature_)), started_(other.started_), epoch_(other.epoch_), finished_(other.finished_) {
    // Keeps the destructor of the moved-from object from reporting a failure for work that goes on
    // elsewhere.
    other.finished_ = true;
}

FeatureUsage::~FeatureUsage() {
    if (!finished_) report("failed");
}

void FeatureUsage::report(std::string_view status, bool with_duration) {
    // Set even if the event is then dropped, so one use makes at most one attempt to report its
    // outcome.
    finished_ = true;
    Json params = Json::object();
    params["feature"] = feature_;
    params["status"] = std::string(status);
    if (with_duration) params["duration_ms"] = reported_duration_ms(std::chrono::steady_clock::now() - started_);
    record_analytics_event(epoch_, "feature_used", std::move(params));
}

void FeatureUsage::finish_dismissed() {
    if (!finished_) report("cancelled", false);
}

void FeatureUsage::finish(const Error* error) {
    if (finished_) return;
    if (!error) return report("success");
    const std::string& message = error->message();
    // Cancellation is recognised by the message text alone; rewording such a message would turn
    // its outcome into "failed".
    const bool cancelled = message.find("已停止") != std::string::npos || message.find("取消") != std::string::npos;
    report(cancelled ? "cancelled" : "failed");
}

FeatureUsage track_feature_started(std::string feature) {
    const std::uint64_t epoch = analytics_epoch();
    Json params = Json::object();
    params["feature"] = feature;
    params["status"] = "started";
    record_analytics_event(epoch, "feature_used", std::move(params));
    return FeatureUsage(std::move(feature), epoch);
}

}  // namespace vantrel
