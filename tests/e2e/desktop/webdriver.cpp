/*
 * Runs a WebDriver process and talks to it in blocking HTTP requests with JSON bodies. The
 * constructor starts the driver on a free port and retries until a session opens; commands then go
 * through command() to exchange(), which turns transport errors and malformed answers into the
 * same {"error": …} shape the protocol uses for its own errors. Callers therefore test one
 * condition, failed(), and report it as a test failure or, while polling, try again.
 */
#include "tests/e2e/desktop/webdriver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/support/poll_until.h"

namespace vantrel::testing {
namespace {

// The protocol's name for an element reference in a JSON value.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// libcurl may deliver the body in several pieces, and a return value other than the number of
// bytes received would abort the transfer.
std::size_t append_to(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One exchange with the driver: the answer's "value", or {"error": …} when
// there was none (the driver not listening yet, a malformed answer).
Json exchange(const std::string& method, const std::string& url, const Json& body) {
    CURL* curl = curl_easy_init();
    std::string answer;
    const std::string sent = to_compact_json(body);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    // libcurl keeps the pointer and does not copy the text, so `sent` must live until the transfer
    // is over.
    if (method == "POST") curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_to);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // The star turns off proxies for all hosts, including those set in the environment, so
    // loopback requests reach the driver directly.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // A safety net only: a page script or a click answers in moments.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // An HTTP error status still counts as CURLE_OK here; its body is parsed below, and the
    // protocol puts the error object under "value".
    if (code != CURLE_OK) return Json{{"error", curl_easy_strerror(code)}};
    Result<Json> parsed = parse_json(answer);
    if (!parsed.ok() || !parsed->is_object() || !parsed->contains("value"))
        return Json{{"error", "unexpected answer: " + answer}};
    return (*parsed)["value"];
}

bool failed(const Json& value) { return value.is_object() && value.contains("error"); }

}  // namespace

// Binding to port 0, as the zeroed address asks, lets the system choose a port, and getsockname
// reads the choice back. The socket is closed so that another program can bind the port.
int free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    EXPECT_NE(port, 0) << "no free port on loopback";
    return port;
}

// Members are initialised in the order of their declaration, so `port_` must stay before `driver_`
// and `base_url_`, which are built from it.
WebDriver::WebDriver(int inspector_port, const std::filesystem::path& log)
    : port_(free_loopback_port()),
      driver_({VANTREL_WEBKIT_WEBDRIVER, "--port=" + std::to_string(port_),
               "--target=127.0.0.1:" + std::to_string(inspector_port)},
              log),
      base_url_("http://127.0.0.1:" + std::to_string(port_)) {
    Json last;
    // The program's inspector listens only once its window is built.
    poll_until(
        [&] {
            // Early attempts may fail because the driver is not listening yet or the program is
            // not ready; both just lead to another try.
            last = exchange("POST", base_url_ + "/session", Json{{"capabilities", Json::object()}});
            if (failed(last) || !last.contains("sessionId")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return false;
            }
            session_ = last["sessionId"];
            return true;
        },
        std::chrono::minutes(2));
    EXPECT_TRUE(connected()) << "no WebDriver session: " << last;
}

WebDriver::~WebDriver() {
    // Deleting the session would close the window: the story closes it itself.
    driver_.signal(SIGTERM);
    // If the driver outlasts this wait, the destructor of `driver_` signals it again and finally
    // kills it.
    driver_.wait(std::chrono::seconds(30));
}

Json WebDriver::command(const std::string& method, const std::string& path, const Json& body) {
    // Session "abc" and path "/timeouts" give …/session/abc/timeouts.
    return exchange(method, base_url_ + "/session/" + session_ + path, body);
}

Json WebDriver::run(const std::string& body, const Json& args) {
    const Json value = command("POST", "/execute/sync", Json{{"script", body}, {"args", args}});
    if (failed(value)) ADD_FAILURE() << "page script failed: " << value << "\n" << body;
    return value;
}

Json WebDriver::wait_for(const std::string& what, const std::string& body, std::chrono::milliseconds patience) {
    Json value;
    const bool came = poll_until(
        [&] {
            // Uses command() and not run(), since a script that fails on an early look, perhaps
            // while the page loads, should be retried and not fail the test.
            value = command("POST", "/execute/sync", Json{{"script", body}, {"args", Json::array()}});
            // Zero and an empty string count as answers; a script that is still waiting must
            // return null or false.
            if (!failed(value) && !value.is_null() && value != false) return true;
            // Each look is a script in the page: a few a second are enough.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return false;
        },
        patience);
    if (came) return value;
    ADD_FAILURE() << "never happened: " << what << "; last answer " << value;
    return nullptr;
}

Json WebDriver::run_async(const std::string& body, std::chrono::milliseconds patience) {
    // The protocol takes milliseconds, and the limit belongs to the session: it stays in force for
    // later scripts until it is set again.
    const Json limits = command("POST", "/timeouts", Json{{"script", patience.count()}});
    if (failed(limits)) ADD_FAILURE() << "no script timeout: " << limits;
    const Json value = command("POST", "/execute/async", Json{{"script", body}, {"args", Json::array()}});
    if (failed(value)) ADD_FAILURE() << "page script failed: " << value << "\n" << body;
    return failed(value) ? Json() : value;
}

void WebDriver::wait_for_paint() {
    // A frame callback runs before its frame is painted, so the second callback comes after the
    // first frame has gone through rendering.
    run_async("const done = arguments[arguments.length - 1];"
              "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
}

void WebDriver::click(const Json& element) {
    // A lookup that found nothing answers null, which is reported here instead of failing on the
    // missing key below.
    if (!element.is_object() || !element.contains(kElementKey)) {
        ADD_FAILURE() << "not an element: " << element;
        return;
    }
    const Json value = command("POST", "/element/" + element[kElementKey].get<std::string>() + "/click");
    if (failed(value)) ADD_FAILURE() << "click failed: " << value;
}

}  // namespace vantrel::testing
