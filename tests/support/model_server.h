#pragma once
// A small HTTP/1.1 server on 127.0.0.1 standing in for the model release
// location: fixed answers per path, redirects, answers without a stated
// length, and bodies that stall part way until the server stops.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testing {

struct ModelRoute {
    int status = 200;
    std::string body;
    bool state_length = true;
    std::optional<std::string> redirect_to;
    // Sends this many body bytes, then holds the connection open.
    std::optional<std::size_t> stall_after;
};

class ModelServer {
public:
    explicit ModelServer(std::map<std::string, ModelRoute> routes);
    ~ModelServer();
    ModelServer(const ModelServer&) = delete;
    ModelServer& operator=(const ModelServer&) = delete;

    std::string url(const std::string& path) const;
    std::vector<std::string> requested() const;

private:
    void accept_loop();
    void serve(int connection);

    std::map<std::string, ModelRoute> routes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<std::string> requested_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace vantrel::testing
