// The five update operations: the order of the steps, their guards and the
// status changes they announce. The network, the signature and the files
// are the self-updater's (self_updater.h).

#include <chrono>
#include <utility>

#include "base/json_fields.h"
#include "base/process_hook.h"
#include "agent/agent_registries.h"
#include "desktop/app_handle.h"
#include "desktop/native_operation_groups.h"
#include "desktop/update_operations.h"
#include "desktop/update_phase.h"
#include "desktop/update_slot.h"
#include "desktop/update_status.h"
#include "media/local_jobs.h"

namespace vantrel::desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kCheckTimeout{20};
constexpr std::chrono::seconds kDownloadTimeout{1800};
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

constinit ProcessHook<std::function<bool()>> agent_turn_probe_override;

bool agent_turn_running() {
    if (const auto running = agent_turn_probe_override.call()) return *running;
    return agent::any_agent_turn_running();
}

struct CheckOutcome {
    std::shared_ptr<SelfUpdater> updater;
    std::optional<UpdateRecord> update;
};

Task<Result<CheckOutcome>> run_check() {
    if (!app_handle()) co_return Error("Desktop is unavailable");
    std::shared_ptr<SelfUpdater> updater = CO_TRY(make_self_updater(kCheckTimeout));
    auto checked = co_await updater->check();
    std::optional<UpdateRecord> update = CO_TRY(std::move(checked));
    co_return CheckOutcome{std::move(updater), std::move(update)};
}

Task<Result<Json>> update_status(const NativeCall&) { co_return current_update_status_json(); }

Task<Result<Json>> check_update(const NativeCall&) {
    auto lock = try_lock_update_slot();
    if (!lock || (*lock)->archive) co_return current_update_status_json();
    change_update_status([](UpdateStatus& status) {
        status.phase = "checking";
        status.error.reset();
    });
    Result<CheckOutcome> found = co_await run_check();
    if (!found.ok()) {
        const bool pending = (*lock)->pending.has_value();
        co_return change_update_status([&](UpdateStatus& status) {
            status.phase = pending ? "available" : "error";
            status.error = found.error().message();
        });
    }
    if (!found->update) {
        (*lock)->pending.reset();
        co_return change_update_status([](UpdateStatus& status) {
            status.phase = "current";
            status.version.reset();
            status.notes.reset();
        });
    }
    UpdateRecord record = std::move(*found->update);
    record.download_timeout = kDownloadTimeout;
    Json answer = change_update_status([&](UpdateStatus& status) {
        status.phase = "available";
        status.version = record.version;
        status.notes = record.notes;
    });
    // The updater that found the update also downloads and installs it.
    (*lock)->pending = PendingUpdate{std::move(found->updater), std::move(record)};
    co_return answer;
}

// Bytes received, and at most one progress report per interval; the first
// chunk is reported at once.
struct DownloadProgress {
    std::uint64_t received = 0;
    Clock::time_point last_report = Clock::now() - std::chrono::seconds(1);

    void on_chunk(std::size_t length, std::optional<std::uint64_t> content_length) {
        received += length;
        const Clock::time_point now = Clock::now();
        if (now - last_report < kProgressInterval) return;
        last_report = now;
        change_update_status([&](UpdateStatus& status) {
            status.downloaded = received;
            status.total = content_length;
        });
    }
};

// A download abandoned with its call (the process is ending) leaves no
// signal behind and the update downloadable again.
struct DownloadInFlight {
    bool ended = false;
    ~DownloadInFlight() {
        if (ended) return;
        (void)take_download_cancel();
        change_update_status([](UpdateStatus& status) {
            status.phase = "available";
            status.downloaded = 0;
            status.total.reset();
        });
    }
};

Task<Result<Json>> download_update(const NativeCall&) {
    auto lock = try_lock_update_slot();
    if (!lock) co_return Error("Update operation is already running");
    if ((*lock)->archive) co_return current_update_status_json();
    if (!(*lock)->pending) co_return Error("Check for updates first");
    const PendingUpdate pending = *(*lock)->pending;

    auto [cancel_sender, cancel_receiver] = make_oneshot_channel<std::monostate>();
    put_download_cancel(std::move(cancel_sender));
    change_update_status([](UpdateStatus& status) {
        status.phase = "downloading";
        status.downloaded = 0;
        status.total.reset();
        status.error.reset();
    });
    DownloadInFlight in_flight;
    DownloadProgress progress;
    UpdateChunkHandler on_chunk = [&progress](std::size_t length, std::optional<std::uint64_t> content_length) {
        progress.on_chunk(length, content_length);
    };
    Task<Result<std::string>> download = pending.updater->download(pending.record, std::move(on_chunk));
    // Cancelled when cancelUpdateDownload sends, or when a newer download
    // discards this one's sender.
    Task<void> cancelled = [](OneShotReceiver<std::monostate> receiver) -> Task<void> {
        (void)co_await receiver.receive();
    }(std::move(cancel_receiver));
    std::optional<Result<std::string>> outcome = co_await race_cancellable(std::move(download), std::move(cancelled));
    in_flight.ended = true;
    (void)take_download_cancel();

    if (!outcome) {
        co_return change_update_status([](UpdateStatus& status) {
            status.phase = "available";
            status.downloaded = 0;
            status.total.reset();
        });
    }
    if (!outcome->ok()) {
        co_return change_update_status([&](UpdateStatus& status) {
            status.phase = "available";
            status.error = outcome->error().message();
        });
    }
    (*lock)->archive = std::move(**outcome);
    co_return change_update_status([&](UpdateStatus& status) {
        status.phase = "ready";
        status.downloaded = progress.received;
    });
}

Task<Result<Json>> cancel_update_download(const NativeCall&) {
    if (std::optional<DownloadCancelSender> cancel = take_download_cancel()) cancel->send(std::monostate{});
    co_return current_update_status_json();
}

Task<Result<void>> refuse_install_while_busy() {
    if (agent_turn_running()) co_return Error("Finish the current Agent task before installing");
    auto loaded = co_await run_blocking([] { return media::load_jobs(); });
    const Json jobs = CO_TRY(std::move(loaded));
    for (const Json& job : jobs) {
        if (string_member_equals(job, "status", "running"))
            co_return Error("Finish the current media task before installing");
    }
    co_return ok();
}

// Puts the archive back and reports the failure: installing can be tried
// again without a new download.
Json install_failed(UpdateSlotLock& lock, std::string archive, const std::string& message) {
    lock->archive = std::move(archive);
    return change_update_status([&](UpdateStatus& status) {
        status.phase = "ready";
        status.error = message;
    });
}

// An installation abandoned with its call keeps the archive, so that the
// guard does not refuse everything for the rest of the run.
struct InstallInFlight {
    UpdateSlotLock& lock;
    std::optional<std::string>& archive;
    ~InstallInFlight() {
        if (archive) install_failed(lock, std::move(*archive), "Update installation was interrupted");
    }
};

// The phase "installing" set without telling anyone, while the busy checks
// of an installable update run: the dispatcher refuses every new call, so no
// agent turn or export can start between the checks and the restart. The
// phase before comes back unless the installation goes ahead.
class QuietInstallingPhase {
public:
    QuietInstallingPhase() : before_(set_update_phase("installing")) {}
    QuietInstallingPhase(const QuietInstallingPhase&) = delete;
    QuietInstallingPhase& operator=(const QuietInstallingPhase&) = delete;
    ~QuietInstallingPhase() {
        if (before_) set_update_phase(std::move(*before_));
    }
    void keep() { before_.reset(); }

private:
    std::optional<std::string> before_;
};

Task<Result<Json>> install_update(const NativeCall&) {
    auto lock = try_lock_update_slot();
    if (!lock) co_return Error("Update operation is already running");
    // A refusal changes nothing: no status is announced, and calls are
    // refused meanwhile only when the update could install.
    std::optional<QuietInstallingPhase> quiet;
    if ((*lock)->pending && (*lock)->archive) quiet.emplace();
    Result<void> admitted = co_await refuse_install_while_busy();
    CO_TRY(std::move(admitted));
    if (!(*lock)->pending) co_return Error("Check for updates first");
    if (!(*lock)->archive) co_return Error("Download the update first");
    if (quiet) quiet->keep();
    change_update_status([](UpdateStatus& status) {
        status.phase = "installing";
        status.error.reset();
    });

    const PendingUpdate pending = *(*lock)->pending;
    std::optional<std::string> archive = std::exchange((*lock)->archive, std::nullopt);
    const InstallInFlight in_flight{*lock, archive};
    Result<std::filesystem::path> installed = co_await pending.updater->install(pending.record, *archive);
    if (!installed.ok())
        co_return install_failed(*lock, *std::exchange(archive, std::nullopt), installed.error().message());

    const std::shared_ptr<DesktopHandle> handle = app_handle();
    Result<void> restarted = handle ? handle->restart(*installed) : Result<void>(Error("Desktop is unavailable"));
    // A restart that returns has failed, unless the handle only stands in
    // for one: then the process is as good as replaced and stays refusing.
    if (!restarted.ok())
        co_return install_failed(*lock, *std::exchange(archive, std::nullopt), restarted.error().message());
    archive.reset();
    co_return current_update_status_json();
}

}  // namespace

void set_agent_turn_probe_for_testing(std::function<bool()> probe) {
    agent_turn_probe_override.set(std::move(probe));
}

std::vector<NativeOperation> update_operations() {
    return {
        {"updateStatus", update_status},
        {"checkUpdate", check_update},
        {"downloadUpdate", download_update},
        {"cancelUpdateDownload", cancel_update_download},
        {"installUpdate", install_update},
    };
}

}  // namespace vantrel::desktop
