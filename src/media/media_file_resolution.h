#pragma once
// Which file on disk the front end means by (project id, kind, asset id).
// Only a path is computed: nothing is opened, checked or cached.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel::media {

// kind is "source", "preview", "thumbnail" or "waveform", compared byte for
// byte; the texts are used as given (URL segments are not percent-decoded).
Result<std::filesystem::path> resolve_asset_media_file(std::string_view project_id, std::string_view kind,
                                                       std::string_view asset_id);

// As resolve_asset_media_file, except that a preview the file system cannot
// report on (not rendered yet) is replaced by the asset's source file.
Result<std::filesystem::path> resolve_served_media_file(std::string_view project_id, std::string_view kind,
                                                        std::string_view asset_id);

// A served file, open for reading, with the size its descriptor reports.
class MediaFile {
public:
    static Result<MediaFile> open(const std::filesystem::path& path);
    MediaFile(MediaFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
    MediaFile& operator=(MediaFile&&) = delete;
    ~MediaFile();
    int fd() const noexcept { return fd_; }
    std::uint64_t size() const noexcept { return size_; }

private:
    MediaFile(int fd, std::uint64_t size) noexcept : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;
};

// The segments of a request path: query dropped, every leading "/" removed,
// the rest split at each "/" (empty segments count).
std::vector<std::string_view> media_path_segments(std::string_view target);

}  // namespace vantrel::media
