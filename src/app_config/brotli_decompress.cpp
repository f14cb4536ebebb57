/*
 * Decodes a brotli stream held in memory by feeding a streaming decoder through two small windows
 * and appending each step's yield to a growing string. One loop refills the input window and
 * drains the output window, and the decoder's status decides whether it goes round again. A result
 * comes back only when the stream and the input end together.
 */
#include "app_config/brotli_decompress.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace vantrel::app_config {
namespace {

constexpr std::size_t window_bytes = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::string> brotli_decompress(const std::uint8_t* compressed, std::size_t size) {
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::string output;
    output.reserve(size);
    std::uint8_t window[window_bytes];
    std::size_t consumed = 0;
    const std::uint8_t* next_in = compressed;
    std::size_t available_in = 0;
    for (;;) {
        // Refilled only once the decoder has used up the last window, since it can stop with input
        // left when the output window is full. For 10,000 bytes the refills are 4,096, 4,096 and
        // 1,808.
        if (available_in == 0 && consumed < size) {
            next_in = compressed + consumed;
            available_in = std::min(window_bytes, size - consumed);
            consumed += available_in;
        }
        std::uint8_t* next_out = window;
        std::size_t available_out = window_bytes;
        const auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                                          &next_out, nullptr);
        // Taken before the status is looked at, because the step that reports success can also
        // yield the last bytes.
        output.append(reinterpret_cast<const char*>(window), window_bytes - available_out);
        switch (status) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream are not part of the file.
                if (available_in != 0 || consumed != size) return std::nullopt;
                return output;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                if (available_in == 0 && consumed == size) return std::nullopt;  // the stream ended early
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                break;
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

}  // namespace vantrel::app_config
