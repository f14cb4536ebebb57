#pragma once
// What the page currently shown has connected to the shell: its event
// listeners and the channels it passed to commands. Both belong to one page
// load; a reload or a closed window ends them, so a number the next page
// reuses never receives the old page's messages.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"

namespace vantrel::shell {

// A page callback: the number under which the page's interface keeps a
// listener or channel, valid in the page load that made it.
struct PageCallback {
    std::uint64_t load = 0;
    std::uint64_t id = 0;
};

class PageConnections {
public:
    // A new page load begins (or, with `closed`, the window is gone): every
    // listener and channel of the previous one ends.
    void begin_page_load();
    void close();
    std::uint64_t current_load() const;

    // Channel references ("__CHANNEL__:" + the page's number) among the
    // top-level members of `args` become references to shell-wide channel
    // numbers, so that the commands keep them past a reload without being
    // mistaken for the next page's channels.
    Json adopt_channels(Json args);
    // The page callback of a shell-wide channel while its page is shown.
    std::optional<PageCallback> channel(std::uint64_t channel) const;

    void listen(const std::string& event, std::uint64_t handler);
    void unlisten(const std::string& event, std::uint64_t handler);
    // The current page's handlers of `event`, in the order they were added.
    std::vector<PageCallback> listeners(const std::string& event) const;

    // Whether `callback` still belongs to the page shown.
    bool current(const PageCallback& callback) const;

private:
    mutable std::mutex mutex_;
    std::uint64_t load_ = 0;
    bool closed_ = false;
    std::uint64_t next_channel_ = 1;
    std::map<std::uint64_t, PageCallback> channels_;
    std::map<std::string, std::vector<std::uint64_t>> listeners_;
};

}  // namespace vantrel::shell
