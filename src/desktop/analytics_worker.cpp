/*
 * Gathers analytics events into a queue, mirrors the queue in a JSON file and uploads it batch by
 * batch. `run_analytics_worker` calls `start` once and then handles either one message or one tick
 * per pass of a single loop, so the two never overlap and the queue needs no lock. The queue
 * belongs to one epoch and one owner: a tick that finds either changed, or analytics switched off,
 * empties it before anything is uploaded. The clocks and ticks come from the setup, with defaults
 * filled in before the worker is built.
 */
#include "desktop/analytics_worker.h"

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>

#include "app_config/application_config.h"
#include "base/files.h"
#include "base/first_to_finish.h"
#include "base/json_fields.h"
#include "base/non_negative_integer.h"
#include "base/process_hook.h"
#include "base/time.h"
#include "base/uuid.h"
#include "desktop/analytics_owner.h"
#include "desktop/analytics_queue.h"
#include "desktop/analytics_upload.h"
#include "online/cloud_address.h"
#include "online/cloud_http.h"
#include "store/data_directory.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

constexpr auto kSessionGap = std::chrono::seconds(1800);
constexpr auto kTickPeriod = std::chrono::seconds(15);
constexpr auto kUploadTimeout = std::chrono::milliseconds(15'000);

constinit ProcessHook<AnalyticsWorkerSetup> setup_override;

// An identity counts only when `client_id` is text that parses as a UUID; otherwise `start` makes
// a new client and treats the run as a first open.
bool names_a_client(const Json& identity) {
    const std::string* client_id = json_string_member(identity, "client_id");
    return client_id && parse_uuid(*client_id);
}

class AnalyticsWorker {
public:
    explicit AnalyticsWorker(AnalyticsWorkerSetup setup) : setup_(std::move(setup)) {}

    // False when the identity cannot be written: then nothing of this run is
    // ever queued.
    bool start() {
        const fs::path data = store::resolve_data_directory();
        identity_path_ = data / "analytics-identity.json";
        queue_path_ = data / "analytics-queue.json";

        Result<Json> stored_identity = read_json_file(identity_path_);
        bool first_open = false;
        if (stored_identity.ok() && names_a_client(*stored_identity)) {
            identity_ = std::move(stored_identity).value();
        } else {
            identity_ = Json{{"client_id", new_uuid_v4()}};
            first_open = true;
        }
        // A stored identity is written again too, so the write is tried on every run and not just
        // the first.
        if (!write_json_atomically_path(identity_path_, identity_).ok()) return false;

        if (Result<Json> stored_queue = read_json_file(queue_path_); stored_queue.ok() && stored_queue->is_array())
            queue_.assign(stored_queue->begin(), stored_queue->end());
        owner_ = current_analytics_owner().owner;
        epoch_ = analytics_epoch();
        // Events that another owner left in the file must not go out under the present login.
        std::erase_if(queue_, [this](const Json& event) { return !string_member_equals(event, "owner", owner_); });

        session_id_ = wall_seconds();
        last_activity_ = setup_.monotonic_clock();

        if (analytics_enabled()) {
            // Through the channel, like every other event.
            if (first_open) record_analytics_event(analytics_epoch(), "desktop_first_open", Json::object());
            record_analytics_event(analytics_epoch(), "desktop_open", Json::object());
        } else {
            queue_.clear();
        }
        client_.total_timeout = kUploadTimeout;
        return true;
    }

    void handle_message(const Json& message) {
        // A new epoch voids the events gathered so far. Adopting it first lets the comparison
        // below accept messages of the new epoch and drop late ones of the old.
        if (analytics_epoch() != epoch_) {
            epoch_ = analytics_epoch();
            queue_.clear();
            owner_ = current_analytics_owner().owner;
        }
        if (string_member_equals(message, "control", "clear") || !analytics_enabled()) {
            queue_.clear();
            owner_ = current_analytics_owner().owner;
        } else if (non_negative_integer(member_or_null(message, "epoch")) == epoch_) {
            const auto now = setup_.monotonic_clock();
            // The gap is measured from the previous accepted event and must be exceeded: 1800 s
            // after it the session goes on, 1801 s after it a new one starts, named by its
            // wall-clock second. The monotonic clock keeps a changed system time from splitting a
            // session.
            if (now - last_activity_ > kSessionGap) session_id_ = wall_seconds();
            last_activity_ = now;
            Json event = message;
            event["session_id"] = json_integer(session_id_);
            event["app_version"] = app_version_;
            event["owner"] = owner_;
            queue_.push_back(std::move(event));
        }
        // Reached after a clear or a dropped message as well, so the file follows the memory copy
        // in every case.
        prune_analytics_queue(queue_, setup_.wall_clock_micros());
        write_queue();
    }

    Task<void> handle_tick() {
        if (analytics_epoch() != epoch_) {
            epoch_ = analytics_epoch();
            queue_.clear();
        }
        if (!analytics_enabled()) {
            queue_.clear();
            write_queue();
            co_return;
        }
        // Owner and token come from one reading, so the token sent below belongs to the owner the
        // queue was checked against.
        AnalyticsOwner login = current_analytics_owner();
        if (login.owner != owner_) {
            queue_.clear();
            owner_ = login.owner;
        }
        prune_analytics_queue(queue_, setup_.wall_clock_micros());
        if (queue_.empty()) {
            write_queue();
            co_return;
        }
        const Result<std::string> base_url = online::resolve_cloud_base_url();
        // Without an address the pruned queue just stays in memory for a later tick.
        if (!base_url.ok()) co_return;
        const Json body = analytics_upload_body(identity_, queue_);
        // The loop awaits this tick, so no message changes the queue during the upload. Without an
        // answer nothing is removed and the events are offered again later.
        if (const std::optional<Json> accepted = co_await upload_analytics_events(client_, *base_url, body, login.token))
            remove_accepted_events(queue_, *accepted);
        // The switch and the epoch can change while the upload is awaited; without this second
        // look, events that are no longer wanted would be written back to the file.
        if (!analytics_enabled() || analytics_epoch() != epoch_) queue_.clear();
        write_queue();
    }

private:
    std::int64_t wall_seconds() const {
        const std::int64_t micros = setup_.wall_clock_micros();
        // Rounds down rather than toward zero, also before 1970: -1 microsecond gives 0 - 1 = -1,
        // and -1,500,000 gives -1 - 1 = -2.
        return micros / 1'000'000 - (micros % 1'000'000 < 0 ? 1 : 0);
    }

    // A failed write leaves the file as it was; the memory copy rules.
    void write_queue() const { (void)write_json_atomically_path(queue_path_, Json(queue_)); }

    AnalyticsWorkerSetup setup_;
    const std::string app_version_ = app_config::application_config().version;
    fs::path identity_path_;
    fs::path queue_path_;
    Json identity_;
    std::vector<Json> queue_;
    std::uint64_t epoch_ = 0;
    // Owner of whatever is in `queue_`; code that changes it has to empty the queue as well.
    std::string owner_;
    std::int64_t session_id_ = 0;
    std::chrono::steady_clock::time_point last_activity_;
    online::CloudHttpClient client_ = online::build_cloud_http_client();
};

AnalyticsWorkerSetup completed(AnalyticsWorkerSetup setup) {
    if (!setup.wall_clock_micros) setup.wall_clock_micros = unix_time_micros;
    if (!setup.monotonic_clock) setup.monotonic_clock = [] { return std::chrono::steady_clock::now(); };
    if (!setup.ticks) setup.ticks = make_periodic_ticks(kTickPeriod);
    return setup;
}

// Calls the setup's `ended` however the worker's body leaves.
struct EndNotice {
    const std::function<void()>& ended;
    ~EndNotice() {
        if (ended) ended();
    }
};

}  // namespace

Task<void> run_analytics_worker(AnalyticsReceiver receiver, AnalyticsWorkerSetup setup) {
    setup = completed(std::move(setup));
    // Declared before the worker and so destroyed after it: `ended` runs once the worker is gone,
    // also when `start` fails. It refers to the coroutine's own parameter, which outlives both.
    const EndNotice notice{setup.ended};
    AnalyticsWorker worker(setup);
    if (!worker.start()) co_return;
    AnalyticsTicks& ticks = *setup.ticks;
    std::mt19937 random(std::random_device{}());
    for (;;) {
        bool message = receiver.ready();
        bool tick = ticks.due();
        if (!message && !tick) {
            std::vector<Task<void>> waits;
            waits.push_back(receiver.wait_ready());
            waits.push_back(ticks.wait_due());
            // Which wait finished is of no interest; the next pass asks both sources again.
            co_await first_to_finish(std::move(waits));
            continue;
        }
        // Neither source may starve the other.
        if (message && tick) message = std::bernoulli_distribution(0.5)(random);
        if (message) {
            const std::optional<Json> next = receiver.try_receive();
            if (!next) co_return;  // closed: every sender is gone
            worker.handle_message(*next);
            if (setup.message_handled) setup.message_handled();
        } else {
            ticks.take();
            co_await worker.handle_tick();
            ticks.handled();
        }
    }
}

void spawn_analytics_worker_thread(AnalyticsReceiver receiver, AnalyticsWorkerSetup setup) {
    std::thread([receiver = std::move(receiver), setup = std::move(setup)]() mutable {
        asio::io_context context(1);
        auto work = asio::make_work_guard(context);
        asio::co_spawn(context, run_analytics_worker(std::move(receiver), std::move(setup)),
                       [&](const std::exception_ptr&) {
                           // Runs when the coroutine returns or throws, and an exception is
                           // dropped here. Releasing the guard and stopping the context lets `run`
                           // return, which ends the thread.
                           work.reset();
                           context.stop();
                       });
        context.run();
    }).detach();
}

void set_analytics_worker_setup_for_testing(AnalyticsWorkerSetup setup) { setup_override.set(std::move(setup)); }

AnalyticsWorkerSetup analytics_worker_setup() {
    const auto set = setup_override.get();
    return set ? *set : AnalyticsWorkerSetup{};
}

}  // namespace vantrel::desktop
