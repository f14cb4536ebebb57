/*
 * Keeps, under one mutex, which page callbacks are live. Channels are stored with the number of
 * their page load, listeners get it stamped on when they are read out, and current() tells later
 * whether such a copy still counts. Starting a load or closing empties both tables.
 */
#include "shell/page_connections.h"

#include <algorithm>
#include <string_view>

#include "base/number_parse.h"

namespace vantrel::shell {
namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

}  // namespace

void PageConnections::begin_page_load() {
    const std::lock_guard lock(mutex_);
    // Callbacks already handed out carry the old number, so raising it makes current() refuse
    // them. next_channel_ is not reset: a command still holding an old channel number finds
    // nothing instead of a new page's channel.
    ++load_;
    channels_.clear();
    listeners_.clear();
}

void PageConnections::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    channels_.clear();
    listeners_.clear();
}

std::uint64_t PageConnections::current_load() const {
    const std::lock_guard lock(mutex_);
    return load_;
}

// With load_ 2 and next_channel_ 5, a member "__CHANNEL__:7" becomes "__CHANNEL__:5" and
// channels_[5] holds load 2, id 7. Nested members, and text without a valid number after the
// prefix, pass unchanged.
Json PageConnections::adopt_channels(Json args) {
    if (!args.is_object()) return args;
    const std::lock_guard lock(mutex_);
    for (auto& [key, value] : args.items()) {
        const std::string* text = value.is_string() ? value.get_ptr<const std::string*>() : nullptr;
        if (!text || !text->starts_with(kChannelPrefix)) continue;
        auto page_id = parse_u64(std::string_view(*text).substr(kChannelPrefix.size()));
        if (!page_id.ok()) continue;
        const std::uint64_t channel = next_channel_++;
        // After close() the reference is still renumbered, but with no entry here channel()
        // returns nothing for it.
        if (!closed_) channels_[channel] = PageCallback{load_, *page_id};
        value = std::string(kChannelPrefix) + std::to_string(channel);
    }
    return args;
}

std::optional<PageCallback> PageConnections::channel(std::uint64_t channel) const {
    const std::lock_guard lock(mutex_);
    const auto found = channels_.find(channel);
    if (found == channels_.end()) return std::nullopt;
    return found->second;
}

void PageConnections::listen(const std::string& event, std::uint64_t handler) {
    const std::lock_guard lock(mutex_);
    if (!closed_) listeners_[event].push_back(handler);
}

void PageConnections::unlisten(const std::string& event, std::uint64_t handler) {
    const std::lock_guard lock(mutex_);
    const auto found = listeners_.find(event);
    if (found == listeners_.end()) return;
    // Removes every registration of the handler, also when it was added twice.
    std::erase(found->second, handler);
    if (found->second.empty()) listeners_.erase(found);
}

std::vector<PageCallback> PageConnections::listeners(const std::string& event) const {
    const std::lock_guard lock(mutex_);
    std::vector<PageCallback> callbacks;
    const auto found = listeners_.find(event);
    if (found == listeners_.end()) return callbacks;
    for (std::uint64_t handler : found->second) callbacks.push_back({load_, handler});
    return callbacks;
}

bool PageConnections::current(const PageCallback& callback) const {
    const std::lock_guard lock(mutex_);
    return !closed_ && callback.load == load_;
}

}  // namespace vantrel::shell
