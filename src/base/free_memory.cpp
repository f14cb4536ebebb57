#include "base/free_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>

#include "base/runtime.h"

namespace vantrel {
namespace {

// Growth below this stays: releasing a little would only fault it in again.
constexpr std::size_t kWorthReleasing = std::size_t{64} << 20;
constexpr auto kDelay = std::chrono::seconds(1);

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

class Releaser {
public:
    void soon() {
        // Only the caller that finds none due touches the timer, and the
        // release that is due clears the flag once the timer is done with.
        if (due_.exchange(true)) return;
        timer_.expires_after(kDelay);
        timer_.async_wait([this](const boost::system::error_code& error) {
            if (error) return;
            asio::post(blocking_pool(), [this] {
                // The allocator's own count of free bytes keeps counting
                // what was handed back, so growth is read in the resident size.
                if (resident_bytes() >= resident_after_release_ + kWorthReleasing) {
                    ::malloc_trim(0);
                    resident_after_release_ = resident_bytes();
                }
                due_ = false;
            });
        });
    }

private:
    std::atomic<bool> due_{false};
    asio::steady_timer timer_{runtime_context()};
    // Only the one release that is due reads and writes it.
    std::size_t resident_after_release_ = 0;
};

}  // namespace

void release_free_memory_soon() {
    // Never destroyed: a wait may still be pending when the runtime stops at exit.
    static Releaser& releaser = *new Releaser;
    releaser.soon();
}

}  // namespace vantrel
