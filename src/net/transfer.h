#pragma once
// One exchange as the transfer thread runs it, and the state it shares with
// the coroutine that waits for it. Internal to the HTTP client.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

#include "base/result.h"
#include "net/http_request.h"

namespace vantrel::net::detail {

// Wakes the waiting coroutine; one pending wake is enough, as the waiter
// looks at the whole shared state each time it wakes.
using WakeChannel = boost::asio::experimental::concurrent_channel<void(boost::system::error_code)>;

// What the transfer thread hands over, guarded by Transfer::mutex.
struct TransferProgress {
    bool head_ready = false;
    long status = 0;
    std::vector<HttpHeader> headers;
    std::optional<std::uint64_t> content_length;
    std::string pending;       // body bytes not yet taken by the reader
    bool paused = false;       // receiving stopped until the reader takes `pending`
    bool finished = false;
    std::optional<std::string> failure;
    // The connection closed before the body's stated length had arrived.
    bool cut_short = false;
};

class Transfer {
public:
    Transfer(const boost::asio::any_io_executor& executor) : wake(executor, 1) {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer();

    // Owned by the transfer thread once the transfer has started.
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    curl_slist* pin_list = nullptr;
    curl_slist* connect_to_list = nullptr;
    std::string body;
    std::optional<std::string> extra_ca_file;
    // Set while a test seam is: sockets may open to 127.0.0.0/8 only.
    bool loopback_only = false;
    char error_text[CURL_ERROR_SIZE] = {};
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::chrono::milliseconds total_timeout{0};
    std::vector<HttpHeader> head_lines;  // fields of the answer being received

    std::mutex mutex;
    TransferProgress progress;
    WakeChannel wake;

    // Releases the curl handle and lists; the transfer thread calls it once
    // the handle has left the multi handle.
    void release_handle();
    void notify() { wake.try_send(boost::system::error_code{}); }
};

// Builds the easy handle for the request. The transfer is not started.
Result<std::shared_ptr<Transfer>> prepare_transfer(const HttpRequest& request,
                                                   const boost::asio::any_io_executor& executor);

// The process's transfer thread: it owns every started transfer's handle.
// Started on first use; it also initialises curl for the process.
void ensure_transfer_thread();
void start_transfer(std::shared_ptr<Transfer> transfer);
void abort_transfer(std::shared_ptr<Transfer> transfer);
void resume_transfer(std::shared_ptr<Transfer> transfer);

}  // namespace vantrel::net::detail
