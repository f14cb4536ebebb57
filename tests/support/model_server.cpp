/*
 * Answers HTTP requests from a fixed table of routes. The constructor opens the listening socket
 * and starts an accepting thread, which starts one thread per connection; each reads one request,
 * records its path, sends the answer and closes. The mutex guards the recorded paths and the list
 * of connection threads, while the routes need no lock because they stay unchanged after
 * construction. The destructor ends the accepting thread before it joins the connections.
 */
#include "tests/support/model_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace vantrel::testing {

namespace {

void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a client that hung up into an error return; otherwise SIGPIPE could
        // end the whole test process. A send may take part of the bytes, so the rest goes round
        // again.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

const char* reason_of(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Status";
    }
}

}  // namespace

ModelServer::ModelServer(std::map<std::string, ModelRoute> routes) : routes_(std::move(routes)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    // The port was left 0, so the kernel chose a free one; getsockname tells which.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

ModelServer::~ModelServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    stopped_.notify_all();
    // Joined first, since this thread appends to `connections_`; after it the list can be walked
    // without the lock.
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
}

std::string ModelServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> ModelServer::requested() const {
    const std::lock_guard lock(mutex_);
    return requested_;
}

void ModelServer::accept_loop() {
    while (!stopping_) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Shutting down the listener makes a blocked accept fail, which ends the loop.
        if (connection < 0) return;
        const std::lock_guard lock(mutex_);
        connections_.emplace_back([this, connection] { serve(connection); });
    }
}

void ModelServer::serve(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0) break;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    // For "GET /a.bin HTTP/1.1" the spaces are at 3 and 10, so the path starts at 4 and has 6
    // characters. A query string stays part of the path.
    const std::size_t path_start = request.find(' ') + 1;
    const std::string path = request.substr(path_start, request.find(' ', path_start) - path_start);
    {
        const std::lock_guard lock(mutex_);
        // Recorded before the answer is sent, so a client that has received any of it finds its
        // path in requested().
        requested_.push_back(path);
    }
    ModelRoute route{404, "missing"};
    if (const auto found = routes_.find(path); found != routes_.end()) route = found->second;

    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + reason_of(route.status) + "\r\n";
    if (route.redirect_to) head += "Location: " + *route.redirect_to + "\r\n";
    // Without this header the client learns the body's end from the closed connection.
    if (route.state_length) head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    send_all(connection, head);
    if (route.stall_after) {
        // The stated length is still that of the whole body, so the client keeps waiting for the
        // rest. A count beyond the body's size sends all of it.
        send_all(connection, std::string_view(route.body).substr(0, *route.stall_after));
        std::unique_lock lock(mutex_);
        // Waiting releases the mutex, so other connections can still record their paths.
        stopped_.wait(lock, [this] { return stopping_.load(); });
    } else {
        send_all(connection, route.body);
    }
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
}

}  // namespace vantrel::testing
