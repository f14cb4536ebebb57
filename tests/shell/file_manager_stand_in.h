#pragma once
// A file manager on the session bus: owns org.freedesktop.FileManager1 and
// records the URIs each ShowItems call names, on a thread of its own.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

namespace vantrel::testing {

class FileManagerStandIn {
public:
    // Returns once the name is owned.
    FileManagerStandIn();
    ~FileManagerStandIn();
    FileManagerStandIn(const FileManagerStandIn&) = delete;
    FileManagerStandIn& operator=(const FileManagerStandIn&) = delete;

    // Every URI of every call so far, in order.
    std::vector<std::string> shown() const;

private:
    void serve();
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool owned_ = false;
    std::vector<std::string> shown_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

}  // namespace vantrel::testing
