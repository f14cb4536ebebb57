#pragma once
// A real small file system for tests of a full disk: a tmpfs of a few
// megabytes mounted on a folder for the life of the object, and a filler
// file that takes the room left on it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vantrel::testing {

class SmallFileSystem {
public:
    // Mounts a tmpfs of `bytes` on `folder` (created when missing); null, with
    // the reason in `why`, where this machine does not let the test mount.
    static std::unique_ptr<SmallFileSystem> mount(const std::filesystem::path& folder, std::uint64_t bytes,
                                                  std::string& why);
    // Unmounts; detaches when something still holds a file open on it.
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    const std::filesystem::path& folder() const noexcept { return folder_; }
    std::uint64_t free_bytes() const;
    // Grows the filler until at most `leave_free` bytes are left.
    void fill(std::uint64_t leave_free = 0);
    // Removes the filler: the room comes back.
    void make_room();

private:
    explicit SmallFileSystem(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path filler() const { return folder_ / ".filler"; }

    std::filesystem::path folder_;
};

}  // namespace vantrel::testing
