/*
 * Encodes a canvas as an RGBA PNG in memory with libpng, one row at a time. Each row of cairo's
 * premultiplied pixels is converted into a reused buffer and written, and libpng's write callback
 * appends the compressed bytes to a string. Errors leave libpng by longjmp, so the code that can
 * be jumped out of is kept apart from the code that owns C++ objects. Canvases in another pixel
 * format go to the ordinary encoder.
 */
#include "content/quick_png.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <cairo.h>
#include <png.h>

namespace vantrel::content {
namespace {

struct PngOutput {
    std::string bytes;
    const char* error = nullptr;
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngOutput*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}

// The output is a string in memory, so there is nothing to flush.
void flush_nothing(png_structp) {}

[[noreturn]] void stop_on_error(png_structp png, png_const_charp message) {
    static_cast<PngOutput*>(png_get_error_ptr(png))->error = message;
    // libpng requires that an error handler does not return; this lands at the setjmp in
    // write_png.
    std::longjmp(png_jmpbuf(png), 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// One row of cairo's premultiplied native-endian ARGB as straight RGBA,
// unpremultiplied the way cairo's own PNG writer does it.
void straight_rgba_row(const std::uint32_t* pixels, int width, png_bytep row) {
    for (int x = 0; x < width; ++x, row += 4) {
        const std::uint32_t pixel = pixels[x];
        const std::uint32_t alpha = pixel >> 24;
        // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
        // division by zero.
        if (alpha == 0) {
            std::memset(row, 0, 4);
            continue;
        }
        // Adding half of alpha rounds to the nearest value: red 64 at alpha 128 gives (16320 + 64)
        // / 128 = 128.
        row[0] = static_cast<png_byte>((((pixel >> 16) & 0xff) * 255 + alpha / 2) / alpha);
        row[1] = static_cast<png_byte>((((pixel >> 8) & 0xff) * 255 + alpha / 2) / alpha);
        row[2] = static_cast<png_byte>(((pixel & 0xff) * 255 + alpha / 2) / alpha);
        row[3] = static_cast<png_byte>(alpha);
    }
}

// Only plain data lives here: libpng reports errors by jumping back out.
bool write_png(png_structp png, png_infop info, const unsigned char* data, int width, int height, int stride,
               png_bytep row) {
    // Returns 0 when first called and 1 after an error jumps back, so the false is returned only
    // for a failed encoding.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Rows are stride bytes apart, which may be more than width * 4. The offset is widened
        // first so that it cannot overflow an int on a large canvas.
        straight_rgba_row(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride), width,
                          row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

Result<std::string> encode_png_quickly(const Canvas& canvas) {
    cairo_surface_t* surface = canvas.get();
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return encode_png(canvas);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    PngOutput output;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, stop_on_error, ignore_warning);
    if (png == nullptr) return Error("PNG 编码失败");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return Error("PNG 编码失败");
    }
    png_set_write_fn(png, &output, append_bytes, flush_nothing);
    // Allocated outside write_png so that a jump out of libpng does not skip its destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    const bool written = write_png(png, info, cairo_image_surface_get_data(surface), width, height,
                                   cairo_image_surface_get_stride(surface), row.data());
    // Frees both structures after success and after failure, before the result is looked at.
    png_destroy_write_struct(&png, &info);
    if (!written) return Error(std::string("PNG 编码失败: ") + (output.error ? output.error : ""));
    return std::move(output.bytes);
}

}  // namespace vantrel::content
