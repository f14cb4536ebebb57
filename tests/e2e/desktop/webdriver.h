#pragma once
// The window's page driven over WebDriver: WebKitWebDriver attached to the
// program's remote inspector (the program started with
// WEBKIT_INSPECTOR_SERVER and VANTREL_WEBKIT_AUTOMATION=1), and the few
// commands of the protocol the story needs, over loopback HTTP.

#include <chrono>
#include <filesystem>
#include <string>

#include "base/json.h"
#include "tests/e2e/desktop/logged_program.h"

namespace vantrel::testing {

// A TCP port on 127.0.0.1 that was free a moment ago.
int free_loopback_port();

class WebDriver {
public:
    // Starts the driver and opens a session on the program whose inspector
    // listens on `inspector_port`, once the program lets it (a failed test
    // when it never does).
    WebDriver(int inspector_port, const std::filesystem::path& log);
    // Stops the driver, leaving the session's window to the program.
    ~WebDriver();
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    bool connected() const { return !session_.empty(); }
    // The value of the function body `body` run in the page, with `args` as
    // its arguments; DOM elements come back as element references.
    Json run(const std::string& body, const Json& args = Json::array());
    // The first value of `body` that is neither null nor false, within
    // `patience`; null (and a failed test naming `what`) when none came.
    Json wait_for(const std::string& what, const std::string& body,
                  std::chrono::milliseconds patience = std::chrono::minutes(2));
    // The value that the script `body` hands to its last argument, a
    // callback, within `patience` (null and a failed test when it never does).
    Json run_async(const std::string& body, std::chrono::milliseconds patience = std::chrono::seconds(30));
    // Returns once the page has rendered two more frames: what it holds is
    // then on the screen.
    void wait_for_paint();
    // Clicks an element reference as the pointer would.
    void click(const Json& element);

private:
    Json command(const std::string& method, const std::string& path, const Json& body = Json::object());

    int port_;
    LoggedProgram driver_;
    std::string base_url_;
    std::string session_;
};

}  // namespace vantrel::testing
