#pragma once
// Counts how often a file of one folder is opened, by name, through inotify
// on the folder: a file replaced by a rename is still counted.

#include <filesystem>
#include <string>

namespace vantrel::testing {

class FileOpenings {
public:
    FileOpenings(const std::filesystem::path& folder, std::string name);
    ~FileOpenings();
    FileOpenings(const FileOpenings&) = delete;
    FileOpenings& operator=(const FileOpenings&) = delete;

    // The openings since the last call (or since the watch began).
    int take();

private:
    int fd_ = -1;
    std::string name_;
};

}  // namespace vantrel::testing
