/*
 * Builds FFmpeg command lines from lavfi sources and runs them to produce small clips, sounds,
 * pictures and speech. The makers that run FFmpeg all go through one runner, which records the
 * test failure; they still return the path afterwards, so a returned path is no proof that the
 * file exists.
 */
#include "tests/support/media_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/process.h"
#include "base/runtime.h"

namespace vantrel::testing {
namespace fs = std::filesystem;
namespace {

// `source` ("testsrc", "sine=frequency=440") with `options` added.
std::string with_options(const std::string& source, const std::string& options) {
    // The first option follows "=", later ones ":". So "testsrc" becomes "testsrc=size=160x120",
    // and "sine=frequency=440" becomes "sine=frequency=440:duration=2.000000".
    return source + (source.find('=') == std::string::npos ? "=" : ":") + options;
}

}  // namespace

void make_media(const std::vector<std::string>& args) {
    ProcessSpec spec{.program = "ffmpeg", .args = {"-v", "error", "-y"}};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    auto output = MUST(block_on(run_process(spec)));
    // ASSERT_TRUE returns from this function alone, which is why it must return void.
    ASSERT_TRUE(output.status.success()) << output.stderr_bytes;
}

fs::path make_video_clip(const fs::path& path, const VideoClip& clip) {
    const std::string seconds = std::to_string(clip.seconds);
    const std::string picture_options =
        "size=" + clip.size + ":rate=" + std::to_string(clip.rate) + ":duration=" + seconds;
    // FFmpeg applies options to the next file named, so both inputs come first, then the codecs
    // and output options, and the output path last.
    std::vector<std::string> args{"-f", "lavfi", "-i", with_options(clip.picture, picture_options)};
    // Without sound there is neither a second input nor an audio codec.
    if (!clip.sound.empty())
        args.insert(args.end(), {"-f", "lavfi", "-i", with_options(clip.sound, "duration=" + seconds)});
    args.insert(args.end(), {"-c:v", clip.video_codec});
    if (!clip.sound.empty()) args.insert(args.end(), {"-c:a", clip.audio_codec});
    args.insert(args.end(), clip.output_options.begin(), clip.output_options.end());
    args.push_back(path.string());
    make_media(args);
    return path;
}

// The quotes keep commas and colons in the expression from being read as filter syntax. The source
// already holds "=", so the duration is joined with ":". The empty output options drop the default
// "-shortest".
VideoClip tone_clip(double seconds, const std::string& sound_expression) {
    return VideoClip{.size = "320x240",
                     .seconds = seconds,
                     .sound = "aevalsrc='" + sound_expression + "':s=48000",
                     .video_codec = "mpeg4",
                     .audio_codec = "pcm_s16le",
                     .output_options = {}};
}

fs::path make_audio(const fs::path& path, double seconds, const std::string& source) {
    make_media({"-f", "lavfi", "-i", with_options(source, "duration=" + std::to_string(seconds)), path.string()});
    return path;
}

// `source` is passed unchanged. A source such as testsrc has no end of its own, so the frame limit
// is what stops FFmpeg.
fs::path make_image(const fs::path& path, const std::string& source) {
    make_media({"-f", "lavfi", "-i", source, "-frames:v", "1", path.string()});
    return path;
}

// Inputs 0 and 2 are the silences, input 1 the speech. The speech is resampled to 16000 Hz to
// match the silences before the three are joined in the order 0, 1, 2.
fs::path make_speech_wav(const fs::path& path, double before, const std::string& text, double after) {
    make_media({"-f", "lavfi", "-i", "anullsrc=r=16000:cl=mono:d=" + std::to_string(before), "-f", "lavfi", "-i",
                "flite=text='" + text + "':voice=kal16", "-f", "lavfi", "-i",
                "anullsrc=r=16000:cl=mono:d=" + std::to_string(after), "-filter_complex",
                "[1]aresample=16000[s];[0][s][2]concat=n=3:v=0:a=1", "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le",
                path.string()});
    return path;
}

fs::path make_stalling_input(const fs::path& path) {
    // mkfifo fails if `path` already exists, which fails the test.
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

}  // namespace vantrel::testing
