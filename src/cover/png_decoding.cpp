#include "cover/png_decoding.h"

#include <png.h>

namespace vantrel::cover {

namespace {

// Decoded pixels a picture may need: far above any cover, frame or sticker,
// low enough that a tiny file declaring a vast picture cannot exhaust memory.
constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{1} << 30;

}  // namespace

Result<RgbaPicture> decode_png_rgba(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        Error error(image.message);
        png_image_free(&image);
        return error;
    }
    image.format = PNG_FORMAT_RGBA;
    if (std::uint64_t{image.width} * image.height * 4 > kMaxDecodedBytes) {
        png_image_free(&image);
        return Error("图片尺寸过大");
    }
    RgbaPicture picture{image.width, image.height, std::string(PNG_IMAGE_SIZE(image), '\0')};
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        Error error(image.message);
        png_image_free(&image);
        return error;
    }
    return picture;
}

}  // namespace vantrel::cover
