#pragma once
// What the update flow needs of the self-updater: check the endpoint for a
// newer version, download and verify an update's archive, install it. The
// flow keeps the state and the order of the steps; the updater does the
// network, the signature and the files. Tests put a fake in through the
// factory.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::desktop {

// One update as the endpoint announced it.
struct UpdateRecord {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;        // where the archive is downloaded from
    std::string signature;  // base64 of the archive's minisign signature file
    std::chrono::seconds download_timeout{0};  // 0: the updater's request timeout
};

// Each received piece of the archive's body: its length, and the response's
// Content-Length when it states one.
using UpdateChunkHandler = std::function<void(std::size_t length, std::optional<std::uint64_t> content_length)>;

class SelfUpdater {
public:
    virtual ~SelfUpdater() = default;

    // A version newer than the running one, or none.
    virtual Task<Result<std::optional<UpdateRecord>>> check() = 0;

    // The whole archive, verified against the configured key. Cancelling the
    // awaiting task abandons the transfer.
    virtual Task<Result<std::string>> download(const UpdateRecord& update, UpdateChunkHandler on_chunk) = 0;

    // Replaces the installed application with the archive's; answers the
    // program to start in its place.
    virtual Task<Result<std::filesystem::path>> install(const UpdateRecord& update, const std::string& archive) = 0;
};

using SelfUpdaterFactory = std::function<Result<std::shared_ptr<SelfUpdater>>(std::chrono::seconds request_timeout)>;

// An updater from the application's update settings for the program's own
// folder, or the factory set for tests.
Result<std::shared_ptr<SelfUpdater>> make_self_updater(std::chrono::seconds request_timeout);

// Replaces the application's updater; an empty function restores it.
void set_self_updater_factory_for_testing(SelfUpdaterFactory factory);

}  // namespace vantrel::desktop
