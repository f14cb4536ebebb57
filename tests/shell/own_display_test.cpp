// The X session a window test runs in: a server of its own that serves a
// client however its connection overlaps another's, presses a key once
// however long a busy machine holds it, and a window manager that says at
// once why it could not start.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/env.h"
#include "tests/shell/x_session.h"
#include "tests/support/spawned_program.h"

namespace vantrel::testing {
namespace {

// The server's socket for the test's DISPLAY (":N").
std::string display_socket() {
    const std::string display = env_var("DISPLAY").value_or("");
    return "/tmp/.X11-unix/X" + display.substr(display.find(':') + 1);
}

// A window manager starting while a readiness probe leaves is such a client:
// connected, its setup request not yet sent when the only other client
// goes. A server that resets then would drop it.
TEST(OwnDisplay, ServesAClientStillConnectingWhenTheLastOtherClientLeaves) {
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = display_socket();
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;

    // Accepted in order, so the server holds this connection before it
    // serves the probe's.
    const Finished probe = run_program({"-root", "_NET_SUPPORTING_WM_CHECK"}, "/usr/bin/xprop");
    EXPECT_EQ(probe.status, 0) << probe.err;
    // Time for the server to act on the probe's leaving.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Little-endian protocol 11.0, no authorization.
    const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(::send(client, setup, sizeof setup, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof setup))
        << std::strerror(errno);
    unsigned char reply[8] = {};
    const ssize_t got = ::recv(client, reply, sizeof reply, MSG_WAITALL);
    ::close(client);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof reply)) << "the server dropped the connection";
    EXPECT_EQ(reply[0], 1) << "the server refused the connection";
}

// A test's key press is a press and a release from xdotool; on a busy
// machine the two can lie further apart than the autorepeat delay, and a
// server that repeats would step the playhead twice.
TEST(OwnDisplay, AKeyHeldLongerThanTheRepeatDelayIsPressedOnce) {
    SpawnedProgram events({"-event", "keyboard", "-geometry", "400x400+0+0"}, "/usr/bin/xev");
    const Finished shown = run_program({"search", "--sync", "--name", "Event Tester"}, "/usr/bin/xdotool");
    ASSERT_EQ(shown.status, 0) << shown.err;
    // No window manager here: the keyboard follows the pointer.
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"mousemove", "100", "100"}, {"keydown", "Right"}, {"sleep", "1.5"}, {"keyup", "Right"},
          {"sleep", "0.3"}}) {
        const Finished done = run_program(step, "/usr/bin/xdotool");
        ASSERT_EQ(done.status, 0) << done.err;
    }
    events.signal(SIGTERM);
    const Finished seen = events.finish();
    std::size_t presses = 0;
    for (std::size_t at = seen.out.find("KeyPress event"); at != std::string::npos;
         at = seen.out.find("KeyPress event", at + 1))
        ++presses;
    EXPECT_EQ(presses, 1U) << seen.out;
}

TEST(OwnDisplay, AWindowManagerThatCannotTakeTheScreenSaysWhyAsItEnds) {
    const WindowManager first;
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        const WindowManager second;
    }
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    // It ended: the wait for an answer was cut short.
    EXPECT_NE(message.find("the window manager ended"), std::string::npos) << message;
    EXPECT_NE(message.find("A window manager is already running"), std::string::npos) << message;
}

}  // namespace
}  // namespace vantrel::testing
