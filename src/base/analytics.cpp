#include "base/analytics.h"

#include <algorithm>
#include <atomic>

#include "base/process_hook.h"
#include "base/time.h"
#include "base/uuid.h"

namespace vantrel {
namespace {

std::atomic<std::uint64_t> epoch_counter{0};
constinit ProcessHook<AnalyticsWorker> analytics_worker;

bool statistics_on(const AnalyticsWorker* w) { return w && w->enabled && w->queue && w->enabled(); }

}  // namespace

void set_analytics_worker(AnalyticsWorker w) { analytics_worker.set(std::move(w)); }

std::uint64_t analytics_epoch() { return epoch_counter.load(std::memory_order_relaxed); }
void raise_analytics_epoch() { epoch_counter.fetch_add(1, std::memory_order_relaxed); }

void clear_analytics_queue() {
    raise_analytics_epoch();
    const auto w = analytics_worker.get();
    if (!w || !w->queue) return;
    try {
        w->queue(Json{{"control", "clear"}});
    } catch (...) {
    }
}

void record_analytics_event(std::uint64_t epoch, std::string_view name, Json params) {
    const auto w = analytics_worker.get();
    if (!statistics_on(w.get()) || epoch != analytics_epoch()) return;
    Json event = Json::object();
    event["epoch"] = epoch;
    event["event_id"] = new_uuid_v4();
    event["name"] = std::string(name);
    event["timestamp_micros"] = json_integer(unix_time_micros());
    event["params"] = std::move(params);
    try {
        w->queue(std::move(event));
    } catch (...) {
    }
}

FeatureUsage::FeatureUsage(std::string feature, std::uint64_t epoch)
    : feature_(std::move(feature)), started_(std::chrono::steady_clock::now()), epoch_(epoch) {}

FeatureUsage::FeatureUsage(FeatureUsage&& other) noexcept
    : feature_(std::move(other.feature_)), started_(other.started_), epoch_(other.epoch_), finished_(other.finished_) {
    other.finished_ = true;
}

FeatureUsage::~FeatureUsage() {
    if (!finished_) report("failed");
}

void FeatureUsage::report(std::string_view status, bool with_duration) {
    finished_ = true;
    constexpr std::int64_t kMaxDurationMs = 259'200'000;  // 72 hours
    Json params = Json::object();
    params["feature"] = feature_;
    params["status"] = std::string(status);
    if (with_duration) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
        params["duration_ms"] = json_integer(std::min<std::int64_t>(elapsed, kMaxDurationMs));
    }
    record_analytics_event(epoch_, "feature_used", std::move(params));
}

void FeatureUsage::finish_dismissed() {
    if (!finished_) report("cancelled", false);
}

void FeatureUsage::finish(const Error* error) {
    if (finished_) return;
    if (!error) return report("success");
    const std::string& message = error->message();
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
