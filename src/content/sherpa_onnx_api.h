/*
 * Mirrors a C binary interface as plain aggregates and function-pointer types; nothing here calls
 * the library. The types fall into two chains. In one, a detector made from a VadModelConfig takes
 * samples and queues SpeechSegments. In the other, a recognizer made from an
 * OfflineRecognizerConfig makes streams, and each stream takes samples, is decoded and yields
 * JSON. Waves, segments, handles and JSON text come back as raw pointers, each with a matching
 * free or destroy function. Member order, width and padding are the contract, and the static
 * assertions pin the main offsets at compile time.
 */
#pragma once
// Our declarations of the part of the speech library's C interface that
// recognition uses, laid out exactly as its release 1.13.8 expects (the
// library ships no header). The functions are looked up at run time, so
// only their types are declared. Every configuration struct is passed by
// pointer and read whole by the library: always zero-initialise it.

#include <cstddef>
#include <cstdint>

namespace vantrel::content::sherpa {

// Every layout below belongs to this one release. Changing the string alone is not enough: the
// structs and the asserted offsets have to be checked against the new release with it.
inline constexpr const char* kLibraryVersion = "1.13.8";

// Comes from ReadWaveFn as a pointer and goes back through FreeWaveFn. The samples belong to it,
// so copy them out before freeing it.
struct Wave {
    const float* samples;
    std::int32_t sample_rate;
    std::int32_t num_samples;
};

// One pointer and five 4-byte fields make 28 bytes, which the pointer's alignment rounds up to 32.
// What follows it in VadModelConfig therefore starts at byte 32.
struct SileroVadModelConfig {
    const char* model;
    float threshold;
    float min_silence_duration;
    float min_speech_duration;
    std::int32_t window_size;
    float max_speech_duration;
};

// Same fields as the Silero detector's; unused here but part of the layout.
struct TenVadModelConfig {
    const char* model;
    float threshold;
    float min_silence_duration;
    float min_speech_duration;
    std::int32_t window_size;
    float max_speech_duration;
};

// With silero_vad filling bytes 0 to 31, sample_rate is at 32, num_threads at 36, provider at 40
// and debug at 48. Four bytes of padding then put ten_vad at 56, and its 32 bytes end the struct
// at 88, the 0x58 asserted below.
struct VadModelConfig {
    SileroVadModelConfig silero_vad;
    std::int32_t sample_rate;
    std::int32_t num_threads;
    const char* provider;
    std::int32_t debug;
    TenVadModelConfig ten_vad;
};

// Front hands one out and Pop removes it from the queue, so taking a segment needs both calls,
// plus DestroySpeechSegmentFn once its samples are copied. The start is a 32-bit sample index,
// which at 16000 Hz reaches about 37 hours.
struct SpeechSegment {
    std::int32_t start;
    float* samples;
    std::int32_t n;
};

// Two 4-byte integers with no padding, so the model configuration that follows starts at byte 8.
struct FeatureConfig {
    std::int32_t sample_rate;
    std::int32_t feature_dim;
};

struct OfflineTransducerModelConfig {
    const char* encoder;
    const char* decoder;
    const char* joiner;
};

// Stands in for each model family whose configuration is a single path. One shared type is enough
// because the library sees only the bytes, not the type's name.
struct OneModelConfig {
    const char* model;
};

// Four pointers and three integers take 44 bytes, padded to 48. Leaving out one of the integers
// would still give 48, so the size alone does not prove the fields right.
struct OfflineWhisperModelConfig {
    const char* encoder;
    const char* decoder;
    const char* language;
    const char* task;
    std::int32_t tail_paddings;
    std::int32_t enable_token_timestamps;
    std::int32_t enable_segment_timestamps;
};

// Takes 20 bytes padded to 24, so moonshine starts 24 bytes after sense_voice.
struct OfflineSenseVoiceModelConfig {
    const char* model;
    const char* language;
    std::int32_t use_itn;
};

struct OfflineMoonshineModelConfig {
    const char* preprocessor;
    const char* encoder;
    const char* uncached_decoder;
    const char* cached_decoder;
    const char* merged_decoder;
};

struct OfflineEncoderDecoderModelConfig {
    const char* encoder;
    const char* decoder;
};

struct OfflineCanaryModelConfig {
    const char* encoder;
    const char* decoder;
    const char* src_lang;
    const char* tgt_lang;
    std::int32_t use_pnc;
};

// The order mixes pointers and 4-byte fields, so padding matters: itn sits at byte 72, four unused
// bytes follow, and hotwords starts at 80, for 88 bytes in all. Regrouping the fields by type
// would move them.
struct OfflineFunAsrNanoModelConfig {
    const char* encoder_adaptor;
    const char* llm;
    const char* embedding;
    const char* tokenizer;
    const char* system_prompt;
    const char* user_prompt;
    std::int32_t max_new_tokens;
    float temperature;
    float top_p;
    std::int32_t seed;
    const char* language;
    std::int32_t itn;
    const char* hotwords;
};

// Five 4-byte fields after four pointers end at byte 52, so hotwords is aligned up to 56 and the
// struct is 64 bytes long.
struct OfflineQwen3AsrModelConfig {
    const char* conv_frontend;
    const char* encoder;
    const char* decoder;
    const char* tokenizer;
    std::int32_t max_total_len;
    std::int32_t max_new_tokens;
    float temperature;
    float top_p;
    std::int32_t seed;
    const char* hotwords;
};

struct OfflineCohereTranscribeModelConfig {
    const char* encoder;
    const char* decoder;
    const char* language;
    std::int32_t use_punct;
    std::int32_t use_itn;
};

// The family structs are embedded by value, so even the ones left at zero take up space. Adding,
// removing or resizing one shifts every member after it, as well as lm_config and the rest of
// OfflineRecognizerConfig.
struct OfflineModelConfig {
    OfflineTransducerModelConfig transducer;
    OneModelConfig paraformer;
    OneModelConfig nemo_ctc;
    OfflineWhisperModelConfig whisper;
    OneModelConfig tdnn;
    const char* tokens;
    std::int32_t num_threads;
    std::int32_t debug;
    const char* provider;
    const char* model_type;
    const char* modeling_unit;
    const char* bpe_vocab;
    const char* telespeech_ctc;
    OfflineSenseVoiceModelConfig sense_voice;
    OfflineMoonshineModelConfig moonshine;
    OfflineEncoderDecoderModelConfig fire_red_asr;
    OneModelConfig dolphin;
    OneModelConfig zipformer_ctc;
    OfflineCanaryModelConfig canary;
    OneModelConfig wenet_ctc;
    OneModelConfig omnilingual;
    OneModelConfig medasr;
    OfflineFunAsrNanoModelConfig funasr_nano;
    OneModelConfig fire_red_asr_ctc;
    OfflineQwen3AsrModelConfig qwen3_asr;
    OfflineCohereTranscribeModelConfig cohere_transcribe;
};

struct OfflineLmConfig {
    const char* model;
    float scale;
};

struct HomophoneReplacerConfig {
    const char* dict_dir;
    const char* lexicon;
    const char* rule_fsts;
};

// After blank_penalty at 0x240 come four bytes of padding, then hr at 0x248 with three pointers,
// which ends the struct at 0x260.
struct OfflineRecognizerConfig {
    FeatureConfig feat_config;
    OfflineModelConfig model_config;
    OfflineLmConfig lm_config;
    const char* decoding_method;
    std::int32_t max_active_paths;
    const char* hotwords_file;
    float hotwords_score;
    const char* rule_fsts;
    const char* rule_fars;
    float blank_penalty;
    HomophoneReplacerConfig hr;
};

// Offsets the library reads, taken from its own code: a mismatch here would
// hand it garbage pointers.
static_assert(offsetof(OfflineRecognizerConfig, model_config) == 0x08);
// The figures count from the start of OfflineRecognizerConfig while offsetof here counts from the
// model configuration, hence the 0x08 taken off. The members before tokens add up to 24 + 8 + 8 +
// 48 + 8 = 96, or 0x60. The sums assume 8-byte pointers, so a 32-bit build stops here.
static_assert(offsetof(OfflineModelConfig, tokens) == 0x68 - 0x08);
static_assert(offsetof(OfflineModelConfig, sense_voice) == 0xa0 - 0x08);
static_assert(offsetof(OfflineRecognizerConfig, lm_config) == 0x200);
static_assert(offsetof(OfflineRecognizerConfig, blank_penalty) == 0x240);
static_assert(sizeof(OfflineRecognizerConfig) == 0x260);
static_assert(sizeof(VadModelConfig) == 0x58);

// Opaque handles.
struct VoiceActivityDetector;
// Left incomplete so that they can only be passed around as pointers, and kept as separate types
// so that the compiler rejects a stream where a recognizer is expected.
struct OfflineRecognizer;
struct OfflineStream;

extern "C" {
using GetVersionStrFn = const char* (*)();
using ReadWaveFn = const Wave* (*)(const char* filename);
using FreeWaveFn = void (*)(const Wave* wave);
using CreateVoiceActivityDetectorFn = const VoiceActivityDetector* (*)(const VadModelConfig* config,
                                                                       float buffer_size_in_seconds);
using DestroyVoiceActivityDetectorFn = void (*)(const VoiceActivityDetector* detector);
using VoiceActivityDetectorAcceptWaveformFn = void (*)(const VoiceActivityDetector* detector, const float* samples,
                                                       std::int32_t n);
using VoiceActivityDetectorFlushFn = void (*)(const VoiceActivityDetector* detector);
using VoiceActivityDetectorEmptyFn = std::int32_t (*)(const VoiceActivityDetector* detector);
using VoiceActivityDetectorFrontFn = const SpeechSegment* (*)(const VoiceActivityDetector* detector);
using VoiceActivityDetectorPopFn = void (*)(const VoiceActivityDetector* detector);
using DestroySpeechSegmentFn = void (*)(const SpeechSegment* segment);
using CreateOfflineRecognizerFn = const OfflineRecognizer* (*)(const OfflineRecognizerConfig* config);
using DestroyOfflineRecognizerFn = void (*)(const OfflineRecognizer* recognizer);
using CreateOfflineStreamFn = const OfflineStream* (*)(const OfflineRecognizer* recognizer);
using DestroyOfflineStreamFn = void (*)(const OfflineStream* stream);
using AcceptWaveformOfflineFn = void (*)(const OfflineStream* stream, std::int32_t sample_rate, const float* samples,
                                         std::int32_t n);
using DecodeOfflineStreamFn = void (*)(const OfflineRecognizer* recognizer, const OfflineStream* stream);
using GetOfflineStreamResultAsJsonFn = const char* (*)(const OfflineStream* stream);
using DestroyOfflineStreamResultJsonFn = void (*)(const char* json);
}

}  // namespace vantrel::content::sherpa
