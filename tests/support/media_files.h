#pragma once
// Real media for the tests, made with FFmpeg's lavfi sources. Each maker
// fails the test when FFmpeg fails.

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::testing {

// Runs FFmpeg quietly, overwriting its output: `-v error -y` and `args`.
void make_media(const std::vector<std::string>& args);

// A clip of a lavfi picture (and sound) source.
struct VideoClip {
    std::string size = "160x120";
    unsigned rate = 25;
    double seconds = 2.0;
    // A lavfi video source; the maker adds size, rate and duration.
    std::string picture = "testsrc";
    // A lavfi audio source, to which the maker adds the duration; empty for
    // a clip without sound.
    std::string sound = "sine=frequency=440";
    std::string video_codec = "libx264";
    std::string audio_codec = "aac";
    // Output options, placed after the codecs.
    std::vector<std::string> output_options = {"-shortest"};
};
std::filesystem::path make_video_clip(const std::filesystem::path& path, const VideoClip& clip = {});

inline constexpr const char* kTone = "0.5*sin(2*PI*440*t)";
// A 320 × 240 MPEG-4 clip whose sound is the aevalsrc expression
// `sound_expression` in PCM, for tests that look at the sound.
VideoClip tone_clip(double seconds, const std::string& sound_expression = kTone);

// `seconds` of a lavfi audio source, in the format that `path` names.
std::filesystem::path make_audio(const std::filesystem::path& path, double seconds,
                                 const std::string& source = "sine=frequency=440");

// One frame of a lavfi source, in the format that `path` names.
std::filesystem::path make_image(const std::filesystem::path& path,
                                 const std::string& source = "testsrc=size=320x240");

// `before` seconds of silence, `text` spoken by FFmpeg's flite voice and
// `after` seconds of silence, as a 16 kHz mono 16-bit WAV.
std::filesystem::path make_speech_wav(const std::filesystem::path& path, double before, const std::string& text,
                                      double after);

// A named pipe that nobody writes to: FFmpeg blocks opening it until killed.
std::filesystem::path make_stalling_input(const std::filesystem::path& path);

}  // namespace vantrel::testing
