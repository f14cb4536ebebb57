#pragma once
// The end of the desktop application: when its window is destroyed, agent
// turns are cancelled, then local jobs, and the process ends so that no child
// of ours outlives the window.

#include <functional>
#include <string>

namespace vantrel::desktop {

struct WindowEvent {
    enum class Kind { destroyed, other };
    std::string window_label;
    Kind kind = Kind::other;
};

// Acts only on a destroyed window: the shut-down steps, then the end of the
// process with status 0. Every other event is ignored.
void handle_window_event(const WindowEvent& event);

// Tells every agent turn to cancel, then leaves the cancel marker of every
// running local job and sends its child SIGTERM. Returns without waiting.
void run_shutdown_steps();

// Tests stand in for the agents' cancellation; an empty function restores it.
void set_agent_turn_cancel_for_testing(std::function<void()> cancel);

}  // namespace vantrel::desktop
