/*
 * Encodes a cairo canvas as an RGBA PNG held in memory. Cairo stores colours multiplied by alpha
 * in native-endian words, whereas PNG wants straight colours in byte order, so every pixel is
 * converted into a packed buffer before libpng compresses it.
 */
#include "cover/png_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <cairo.h>
#include <png.h>

namespace vantrel::cover {

namespace {

// One premultiplied native-endian ARGB pixel as straight RGBA bytes.
void unpremultiply(std::uint32_t argb, unsigned char* rgba) {
    const std::uint32_t alpha = argb >> 24;
    rgba[3] = static_cast<unsigned char>(alpha);
    // Fully transparent pixels carry no colour to recover, and dividing by their alpha would be a
    // division by zero.
    if (alpha == 0) {
        rgba[0] = rgba[1] = rgba[2] = 0;
        return;
    }
    for (int channel = 0; channel < 3; ++channel) {
        // The shifts are 16, 8 and 0, which yields red, green and blue in turn.
        const std::uint32_t value = (argb >> (16 - 8 * channel)) & 0xff;
        // Half of alpha is added to round to nearest: value 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. The cap covers values larger than their alpha.
        rgba[channel] = static_cast<unsigned char>(std::min<std::uint32_t>((value * 255 + alpha / 2) / alpha, 255));
    }
}

}  // namespace

Result<std::string> encode_rgba_png(const content::Canvas& canvas) {
    cairo_surface_t* surface = canvas.get();
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return Error("封面画布无法编码为 PNG");

    std::string rgba(static_cast<std::size_t>(width) * height * 4, '\0');
    auto* out = reinterpret_cast<unsigned char*>(rgba.data());
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, which may be larger than four bytes per pixel.
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb;
            std::memcpy(&argb, row + static_cast<std::size_t>(x) * 4, sizeof argb);
            unpremultiply(argb, out + (static_cast<std::size_t>(y) * width + x) * 4);
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return Error(image.message);
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr))
        return Error(image.message);
    // The second call reports the bytes it really wrote, and the string is cut to that length.
    png.resize(size);
    return png;
}

}  // namespace vantrel::cover
