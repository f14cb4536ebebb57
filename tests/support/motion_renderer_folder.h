#pragma once
// The renderer's folder as an installed program carries it (bin/motion
// beside the executable): a placeholder script and, unless told otherwise,
// the checkout's schema files. Installed for the lifetime of the object.

#include <filesystem>
#include <string>

#include "tests/support/executable_directory.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

// Writes bin/motion/render.mjs (and the checkout's schema.json and
// scene-schema.json when `with_schemas`) under `program_dir`.
std::filesystem::path install_motion_renderer(const std::filesystem::path& program_dir, bool with_schemas = true);

class MotionRendererFolder {
public:
    explicit MotionRendererFolder(bool with_schemas = true);
    // The folder that holds render.mjs.
    const std::filesystem::path& folder() const { return folder_; }
    // Replaces one of the folder's files.
    void write(const std::string& name, const std::string& text) const;

private:
    TempDir dir_;
    std::filesystem::path folder_;
    ScopedExecutableDirectory installed_{dir_.path()};
};

}  // namespace vantrel::testing
