/*
 * Lays out a renderer folder under a program directory, with a script that exits at once with
 * status 0, and keeps one in a temporary directory for a test.
 */
#include "tests/support/motion_renderer_folder.h"

#include "tests/support/source_tree.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;

fs::path install_motion_renderer(const fs::path& program_dir, bool with_schemas) {
    const fs::path folder = program_dir / "bin" / "motion";
    fs::create_directories(folder);
    write_text(folder / "render.mjs", "process.exit(0);\n");
    // Overwriting lets the same directory be installed into twice.
    if (with_schemas)
        for (const char* name : {"schema.json", "scene-schema.json"})
            fs::copy_file(source_tree_path(std::string("motion/") + name), folder / name,
                          fs::copy_options::overwrite_existing);
    return folder;
}

// Members initialise in declaration order: the directory exists before the files are written, and
// they are in place before `installed_` is given the directory.
MotionRendererFolder::MotionRendererFolder(bool with_schemas)
    : folder_(install_motion_renderer(dir_.path(), with_schemas)) {}

void MotionRendererFolder::write(const std::string& name, const std::string& text) const {
    write_text(folder_ / name, text);
}

}  // namespace vantrel::testing
