/*
 * Stores one encoder name in a JSON file next to a fingerprint of the program it belongs to.
 * Storing and looking up build the fingerprint with the same helper, and a lookup gives the name
 * only when the stored and the fresh one are equal. A failure on the way to an answer counts as
 * nothing remembered.
 */
#include "media/h264_encoder_cache.h"

#include <sys/stat.h>

#include "base/files.h"
#include "base/json.h"
#include "store/data_directory.h"

namespace vantrel::media {
namespace {

namespace fs = std::filesystem;

std::optional<Json> identity_of(const fs::path& ffmpeg) {
    struct stat info {};
    // Follows links, so the numbers describe the target while the path stays as it was passed.
    if (::stat(ffmpeg.c_str(), &info) != 0) return std::nullopt;
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return Json{{"ffmpeg", ffmpeg.string()},
                {"device", static_cast<std::uint64_t>(info.st_dev)},
                {"inode", static_cast<std::uint64_t>(info.st_ino)},
                {"size", static_cast<std::int64_t>(info.st_size)},
                {"modified", nanoseconds(info.st_mtim)},
                {"changed", nanoseconds(info.st_ctim)}};
}

}  // namespace

fs::path h264_encoder_cache_file() { return store::user_cache_root() / "vantrel" / "h264-encoder.json"; }

std::optional<std::string> cached_h264_encoder(const fs::path& ffmpeg) {
    const std::optional<Json> identity = identity_of(ffmpeg);
    if (!identity) return std::nullopt;
    auto stored = read_json_file(h264_encoder_cache_file());
    if (!stored.ok() || !stored->is_object()) return std::nullopt;
    const auto encoder = stored->find("encoder");
    const auto program = stored->find("program");
    // The fingerprints are compared as whole objects: one differing or absent member is a miss.
    if (encoder == stored->end() || !encoder->is_string() || program == stored->end() || *program != *identity)
        return std::nullopt;
    return encoder->get<std::string>();
}

// The file has room for one program, so remembering another replaces the earlier entry.
void remember_h264_encoder(const fs::path& ffmpeg, std::string_view encoder) {
    const std::optional<Json> identity = identity_of(ffmpeg);
    if (!identity) return;
    const fs::path file = h264_encoder_cache_file();
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    (void)write_json_atomically(file, Json{{"program", *identity}, {"encoder", std::string(encoder)}});
}

}  // namespace vantrel::media
