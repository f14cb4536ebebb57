/*
 * Turns a project id, kind and asset id into a path, and opens such a path for reading.
 * resolve_served_media_file wraps resolve_asset_media_file, which reads the asset record and then
 * chooses between the record's own path, a name beside a stock download and a name pattern in the
 * project directory. MediaFile owns its descriptor until it is destroyed or moved from.
 * media_path_segments stands apart and only cuts up a request target.
 */
#include "media/media_file_resolution.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/json_fields.h"
#include "store/project_assets.h"
#include "store/project_lookup.h"

namespace vantrel::media {
namespace fs = std::filesystem;

namespace {

// Online downloads carry {"source": {"type": "stock", ...}}.
bool is_stock_asset(const Json& asset) {
    const Json* source = json_member(asset, "source");
    const std::string* type = source ? json_string_member(*source, "type") : nullptr;
    return type && *type == "stock";
}

bool has_string_kind(const Json& asset, std::string_view kind) {
    const std::string* found = json_string_member(asset, "kind");
    return found && *found == kind;
}

// A stock download keeps its thumbnail and waveform beside the downloaded file.
Result<fs::path> beside_stock_file(const Json& asset, std::string_view name) {
    const fs::path path(std::string(TRY(require_string_field(asset, "path"))));
    // An empty path or a bare "/" has no file name to replace. Otherwise "/a/b/clip.mp4" with
    // "waveform.png" gives "/a/b/waveform.png".
    if (!path.has_relative_path()) return Error("素材目录无效");
    return path.parent_path() / name;
}

Result<fs::path> in_project_directory(std::string_view project_id, const std::string& name) {
    return TRY(store::find_project_directory(project_id)) / name;
}

}  // namespace

Result<fs::path> resolve_asset_media_file(std::string_view project_id, std::string_view kind,
                                          std::string_view asset_id) {
    const Json asset = TRY(store::read_project_asset(project_id, asset_id));
    const std::string id(asset_id);

    // Only these two cases differ for stock assets; their other kinds, and the thumbnail of a
    // stock image, go on to the common rules below.
    if (is_stock_asset(asset)) {
        if (kind == "waveform") return beside_stock_file(asset, "waveform.png");
        if (kind == "thumbnail" && has_string_kind(asset, "video")) return beside_stock_file(asset, "thumbnail.jpg");
    }
    if (kind == "source") return fs::path(std::string(TRY(require_string_field(asset, "path"))));
    if (kind == "preview") return in_project_directory(project_id, "preview-" + id + ".mp4");
    if (kind == "waveform") return in_project_directory(project_id, "wave-" + id + ".png");
    if (kind == "thumbnail") {
        // An image is its own thumbnail; a first-schema project's kept the fixed name.
        if (has_string_kind(asset, "image")) return fs::path(std::string(TRY(require_string_field(asset, "path"))));
        return in_project_directory(project_id, id == "source" ? std::string("thumb.jpg") : "thumb-" + id + ".jpg");
    }
    return Error("未知媒体类型");
}

Result<fs::path> resolve_served_media_file(std::string_view project_id, std::string_view kind,
                                           std::string_view asset_id) {
    fs::path path = TRY(resolve_asset_media_file(project_id, kind, asset_id));
    struct stat info {};
    if (kind == "preview" && ::stat(path.c_str(), &info) != 0)
        return resolve_asset_media_file(project_id, "source", asset_id);
    return path;
}

Result<MediaFile> MediaFile::open(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error::from_errno(errno);
    struct stat info {};
    // The size comes from the open descriptor, so it belongs to the file that will be read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        // close may overwrite errno, so the fstat error is kept first.
        const int saved = errno;
        ::close(fd);
        return Error::from_errno(saved);
    }
    return MediaFile(fd, static_cast<std::uint64_t>(info.st_size));
}

MediaFile::~MediaFile() {
    // A moved-from object holds -1, so a descriptor that changed hands is closed once.
    if (fd_ >= 0) ::close(fd_);
}

// The views point into the caller's text, which must outlive them. "//a//b/?x=1" gives "a", "",
// "b" and ""; there is at least one segment, as "/" gives a single empty one.
std::vector<std::string_view> media_path_segments(std::string_view target) {
    target = target.substr(0, target.find('?'));
    while (target.starts_with('/')) target.remove_prefix(1);
    std::vector<std::string_view> segments;
    for (;;) {
        const auto slash = target.find('/');
        segments.push_back(target.substr(0, slash));
        if (slash == std::string_view::npos) return segments;
        target.remove_prefix(slash + 1);
    }
}

}  // namespace vantrel::media
