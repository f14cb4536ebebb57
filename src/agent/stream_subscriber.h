#pragma once
// What a subscription needs of the window that subscribed: the channel its
// page listens on, and a way to tell whether the window is still there. The
// desktop binds them to its shell; tests bind doubles.

#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::agent {

// Takes one message as compact JSON text. Any thread. A failure means the
// page no longer listens (the window closed, the page was reloaded).
class StreamChannel {
public:
    virtual ~StreamChannel() = default;
    virtual Result<void> send(std::string_view message) = 0;
};

class SubscriberWindow {
public:
    virtual ~SubscriberWindow() = default;
    virtual std::string label() const = 0;
    // Cheap; fails once the window is gone.
    virtual Result<void> check_open() const = 0;
};

}  // namespace vantrel::agent
