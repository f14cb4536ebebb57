// The build's tool for the pictures covers carry: draws one SVG drawing of
// this folder at its own pixel size and writes it as PNG.
//
//   vantrel-cover-picture <drawing.svg> <width> <height> rgb|rgba <output.png>
//
// "rgb" gives an 8-bit RGB picture without alpha (backgrounds, which the
// drawing covers whole), "rgba" an 8-bit RGBA one (stickers). The drawing
// must declare exactly the size asked for, so that a resized source cannot
// slip into the program unnoticed.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "vantrel-cover-picture: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return fail("usage: vantrel-cover-picture <drawing.svg> <width> <height> rgb|rgba <output.png>");
    const std::string input = argv[1];
    const int width = std::stoi(argv[2]);
    const int height = std::stoi(argv[3]);
    const std::string channels = argv[4];
    const std::filesystem::path output = argv[5];
    if (channels != "rgb" && channels != "rgba") return fail("channels must be rgb or rgba, not " + channels);

    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(input.c_str(), &error);
    if (!handle) return fail(input + ": " + (error ? error->message : "unreadable"));
    double declared_width = 0;
    double declared_height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &declared_width, &declared_height) ||
        std::lround(declared_width) != width || std::lround(declared_height) != height)
        return fail(input + " does not declare " + argv[2] + " x " + argv[3] + " pixels");

    cairo_surface_t* surface =
        cairo_image_surface_create(channels == "rgb" ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    const bool drawn = rsvg_handle_render_document(handle, context, &viewport, &error);
    cairo_destroy(context);
    g_object_unref(handle);
    if (!drawn) return fail(input + ": " + (error ? error->message : "cannot draw"));

    // Written beside the target and renamed over it, so that an interrupted
    // build never leaves half a picture that a later build takes as done.
    const std::filesystem::path temporary = output.string() + ".tmp";
    std::filesystem::create_directories(output.parent_path());
    const cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return fail(output.string() + ": " + cairo_status_to_string(status));
    std::filesystem::rename(temporary, output);
    return 0;
}
