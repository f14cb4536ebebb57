#include "cli/run_application.h"
#include "content/caption_frames.h"

int main(int argc, char** argv) {
    // Exports and frame captures draw captions through the renderer that the
    // content library registers.
    vantrel::content::register_caption_renderer();
    vantrel::cli::run_application(argc, argv);
}
