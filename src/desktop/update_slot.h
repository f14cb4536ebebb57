#pragma once
// The update flow's process-wide state besides its status: the operation
// lock with what it guards (the pending update and the downloaded archive),
// and the cancel signal of a running download.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/oneshot_channel.h"
#include "desktop/self_updater.h"

namespace vantrel::desktop {

// The update the last successful check found, with the updater that found
// it: the same updater downloads and installs it.
struct PendingUpdate {
    std::shared_ptr<SelfUpdater> updater;
    UpdateRecord record;
};

struct UpdateSlotContents {
    std::optional<PendingUpdate> pending;
    std::optional<std::string> archive;  // the verified bytes of the pending update's archive
};

// Holds the operation lock until destroyed. The lock is only ever tried: an
// update operation that finds it held answers at once. It is not a mutex of
// the thread, since a coroutine may resume on another thread than the one
// that took it.
class UpdateSlotLock {
public:
    UpdateSlotLock(UpdateSlotLock&& other) noexcept;
    UpdateSlotLock& operator=(UpdateSlotLock&&) = delete;
    ~UpdateSlotLock();

    UpdateSlotContents* operator->() const noexcept { return contents_; }
    UpdateSlotContents& operator*() const noexcept { return *contents_; }

private:
    friend std::optional<UpdateSlotLock> try_lock_update_slot();
    explicit UpdateSlotLock(UpdateSlotContents* contents) : contents_(contents) {}
    UpdateSlotContents* contents_;
};

// None while another update operation holds the lock.
std::optional<UpdateSlotLock> try_lock_update_slot();

// The running download's cancel signal: put in when a download begins,
// taken out when it ends or is cancelled. Putting in discards (and so
// fires) any signal left there.
using DownloadCancelSender = OneShotSender<std::monostate>;
void put_download_cancel(DownloadCancelSender sender);
std::optional<DownloadCancelSender> take_download_cancel();

}  // namespace vantrel::desktop
