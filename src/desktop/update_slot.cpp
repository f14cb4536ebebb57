/*
 * Guards the shared update contents with an atomic flag that a movable lock object clears on
 * destruction, and the cancel sender with a separate mutex, so a download can be cancelled while
 * its operation holds the lock.
 */
#include "desktop/update_slot.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace vantrel::desktop {
namespace {

std::atomic<bool> slot_held{false};
UpdateSlotContents slot_contents;

std::mutex cancel_mutex;
std::optional<DownloadCancelSender> cancel_slot;

}  // namespace

UpdateSlotLock::UpdateSlotLock(UpdateSlotLock&& other) noexcept
    : contents_(std::exchange(other.contents_, nullptr)) {}

UpdateSlotLock::~UpdateSlotLock() {
    if (contents_) slot_held.store(false, std::memory_order_release);
}

std::optional<UpdateSlotLock> try_lock_update_slot() {
    if (slot_held.exchange(true, std::memory_order_acquire)) return std::nullopt;
    return UpdateSlotLock(&slot_contents);
}

void put_download_cancel(DownloadCancelSender sender) {
    std::optional<DownloadCancelSender> discarded;
    // Locked after `discarded` is declared, so the replaced sender is destroyed, and fires, only
    // once the mutex is free.
    const std::lock_guard lock(cancel_mutex);
    discarded = std::exchange(cancel_slot, std::move(sender));
}

std::optional<DownloadCancelSender> take_download_cancel() {
    const std::lock_guard lock(cancel_mutex);
    return std::exchange(cancel_slot, std::nullopt);
}

}  // namespace vantrel::desktop
