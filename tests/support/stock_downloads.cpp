/*
 * Makes small media samples and scripts them at fixed provider addresses. serve_stock_downloads
 * goes through file_answer to stock_media_bytes, which makes a sample when its file is not there
 * yet and then reads it from disk. Addresses with the same extension therefore serve the same
 * bytes. Two answers carry no media: a JSON body naming a picture address, and a redirect.
 */
#include "tests/support/stock_downloads.h"

#include "base/files.h"
#include "tests/support/media_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPicture = "testsrc2=size=160x120";

void make_sample(const fs::path& path, std::string_view extension) {
    if (extension == "mp4") {
        make_video_clip(path, VideoClip{.seconds = 1.0, .picture = "testsrc2"});
    } else if (extension == "webm") {
        // WebM does not take the usual MP4 codecs, so both are named here.
        make_video_clip(
            path, VideoClip{.seconds = 1.0, .picture = "testsrc2", .video_codec = "libvpx", .audio_codec = "libopus"});
    } else if (extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "webp") {
        make_image(path, kPicture);
    } else if (extension == "mp3") {
        // Bare frames: the file starts with an MPEG audio frame header.
        make_media({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-id3v2_version", "0", "-write_xing", "0",
                    path.string()});
    } else if (extension == "aif") {
        // Little-endian samples make the muxer write an AIFF-C file.
        make_media({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "pcm_s16le", "-f", "aiff",
                    path.string()});
    } else {
        // What is not named above lands here, such as wav, flac, ogg, m4a and aiff. Only the path
        // tells make_audio which format is wanted.
        make_audio(path, 1.0);
    }
}

StandInAnswer file_answer(const fs::path& folder, std::string_view extension) {
    // The same generic type goes out for each sample, so a client cannot learn the kind of media
    // from this header.
    return StandInAnswer{.headers = {{"Content-Type", "application/octet-stream"}},
                         .body = stock_media_bytes(folder, extension)};
}

}  // namespace

// pixabay.com, api.unsplash.com and freesound.org are scripted below but not listed here; a
// certificate has to get those names from elsewhere.
std::vector<std::string> stock_file_hosts() {
    return {"images.pexels.com", "videos.pexels.com",    "cdn.pixabay.com",
            "images.unsplash.com", "upload.wikimedia.org", "cdn.freesound.org"};
}

std::string stock_media_bytes(const fs::path& folder, std::string_view extension) {
    const fs::path path = folder / ("sample." + std::string(extension));
    std::error_code error;
    // An existing sample is reused, so one folder costs one FFmpeg run per extension. "jpg" and
    // "jpeg" count as two and give sample.jpg and sample.jpeg.
    if (!fs::exists(path, error)) {
        fs::create_directories(folder, error);
        make_sample(path, extension);
    }
    return MUST(read_file_bytes(path));
}

void serve_stock_downloads(HttpsStandIn& server, const fs::path& folder) {
    server.answer("images.pexels.com", "/photos/12345/a.jpeg", file_answer(folder, "jpeg"));
    server.answer("videos.pexels.com", "/video-files/777/hd.mp4", file_answer(folder, "mp4"));
    server.answer("pixabay.com", "/get/42_1280.jpg", file_answer(folder, "jpg"));
    server.answer("cdn.pixabay.com", "/video/43_medium.mp4", file_answer(folder, "mp4"));
    server.answer("images.unsplash.com", "/photo-1", file_answer(folder, "jpg"));
    server.answer("upload.wikimedia.org", "/wikipedia/commons/a/a1/Sea.jpg", file_answer(folder, "jpg"));
    server.answer("cdn.freesound.org", "/previews/9/9001-hq.mp3", file_answer(folder, "mp3"));
    server.answer("cdn.freesound.org", "/sounds/9001.flac", file_answer(folder, "flac"));
    // The address in the body is the /photo-1 answer above with a query added, so following it
    // leads to the jpg sample.
    server.answer("api.unsplash.com", "/photos/u-1/download",
                  {.headers = {{"Content-Type", "application/json"}},
                   .body = R"({"url":"https://images.unsplash.com/photo-1?ixid=abc"})"});
    // The redirect changes hosts and ends at the flac answer above; its path must stay equal to
    // the one in kFreesoundOriginalFile.
    server.answer("freesound.org", "/apiv2/sounds/9001/download/",
                  {.status = 302, .headers = {{"Location", kFreesoundOriginalFile}}});
}

}  // namespace vantrel::testing
