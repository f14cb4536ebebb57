/*
 * Connects the agent subsystem's subscriptions to the desktop shell. Subscribing wraps the window
 * label and channel number in two small adapters, which the subsystem then uses to send messages
 * and to ask whether the window is still open. The adapters hold no shell object, just these
 * identifiers, and look up the app handle on each use.
 */
#include "desktop/agent_stream_commands.h"

#include <memory>
#include <utility>

#include "agent/agent_subscriptions.h"
#include "desktop/app_handle.h"

namespace vantrel::desktop {

namespace {

// A channel that a page of the window passed; its sends fail once the window
// is gone or the page was reloaded, as the shell then has no such channel.
class PageChannel : public agent::StreamChannel {
public:
    PageChannel(std::string window_label, std::uint64_t channel)
        : window_label_(std::move(window_label)), channel_(channel) {}

    Result<void> send(std::string_view message) override {
        const std::shared_ptr<DesktopHandle> handle = app_handle();
        // A missing handle and a refused send give the same error, so the subscriber sees one kind
        // of closed channel.
        if (handle && handle->send_to_channel(window_label_, channel_, message)) return ok();
        return Error("订阅通道已关闭");
    }

private:
    std::string window_label_;
    std::uint64_t channel_;
};

// Refers to a window by its label alone, so holding this object does not keep the window open.
class ShellWindow : public agent::SubscriberWindow {
public:
    explicit ShellWindow(std::string label) : label_(std::move(label)) {}

    std::string label() const override { return label_; }
    Result<void> check_open() const override {
        const std::shared_ptr<DesktopHandle> handle = app_handle();
        if (handle && handle->window_exists(label_)) return ok();
        return Error("窗口已关闭");
    }

private:
    std::string label_;
};

}  // namespace

Task<Result<Json>> subscribe_agent_stream(AgentSubscribeRequest request) {
    // The label is copied into both adapters, so it must not be moved out of the request for the
    // first one.
    agent::AgentSubscribeRequest subscription{
        .window = std::make_shared<ShellWindow>(request.window_label),
        .project_id = std::move(request.project_id),
        .after_cursor = request.after_cursor,
        .channel = std::make_shared<PageChannel>(request.window_label, request.channel)};
    co_return co_await agent::agent_subscribe(std::move(subscription));
}

Result<Json> unsubscribe_agent_stream(const std::string& window_label, const std::string& subscription_id) {
    // The label goes along with the id; an error from the subsystem is passed on.
    TRY(agent::agent_unsubscribe(window_label, subscription_id));
    return Json(nullptr);
}

}  // namespace vantrel::desktop
