#pragma once
// A stand-in for the animation renderer that keeps a copy of every request
// it is started on (the caller's folder may be gone once the call ends) and
// answers in its outputDir: a still with a 1 × 1 thumbnail.png; frames with
// frame-000000.png, thumbnail.png and a manifest {params, fps, frameCount 0,
// renderVersion 1}; a poster on standard output with a 64 × 36 svg and the
// same summary.

#include <filesystem>
#include <optional>
#include <vector>

#include "base/json.h"
#include "tests/support/executable_directory.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {

class RecordingMotionRenderer {
public:
    // Installed where the running test program finds its renderer.
    RecordingMotionRenderer();
    // Installed beside a program copied into `program_dir` (bin/motion), for
    // runs of that copy.
    explicit RecordingMotionRenderer(const std::filesystem::path& program_dir);

    // The requests received, oldest first.
    std::vector<Json> requests() const;
    // How the next runs behave: {"fail": true} ends with status 3 and
    // "renderer broke" on standard error; {"pidFile": path} writes the
    // renderer's pid there first; {"sleepMs": n} waits before answering;
    // {"noThumbnail": true} draws no thumbnail; {"bumpProject": path} raises
    // the revision of that project.json, as another process's edit would;
    // {"onlyMode": mode, …} applies the rest to requests of that mode only.
    void behave(const Json& behaviour) const;

private:
    std::optional<TempDir> dir_;
    std::filesystem::path folder_;
    std::optional<ScopedExecutableDirectory> installed_;
};

// Some preview folder is left in the data directory's "motion-previews".
bool preview_folders_left(const TempHome& home);

// The bytes a PNG data URL carries, written to `file` for ffprobe.
std::filesystem::path write_data_url_picture(const Json& url, const std::filesystem::path& file);

}  // namespace vantrel::testing
