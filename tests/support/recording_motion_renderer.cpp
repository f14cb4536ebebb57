/*
 * Installs a small Node script in place of the animation renderer and lets a test steer it and
 * read back what it was asked. The two sides talk through files in the script's folder: the script
 * saves each request under requests and reads behaviour.json, which behave() writes. Two helpers
 * check what a run leaves behind and unpack a picture from a data URL.
 */
#include "tests/support/recording_motion_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/base64.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;
namespace {

// The request is saved before any behaviour applies, so runs told to fail or sleep are recorded
// too. Its name is the number of files already there, padded to four digits: 0000.json, then
// 0001.json. The pid is written before the sleep, so a test can find the process while it waits.
constexpr const char* kRecordingRenderer = R"js(
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
const here = dirname(fileURLToPath(import.meta.url));
const text = readFileSync(process.argv[2], 'utf8');
const records = join(here, 'requests');
mkdirSync(records, { recursive: true });
writeFileSync(join(records, `${String(readdirSync(records).length).padStart(4, '0')}.json`), text);
const request = JSON.parse(text);
const behaviourFile = join(here, 'behaviour.json');
const told = existsSync(behaviourFile) ? JSON.parse(readFileSync(behaviourFile, 'utf8')) : {};
const behaviour = !told.onlyMode || told.onlyMode === request.mode ? told : {};
if (behaviour.pidFile) writeFileSync(behaviour.pidFile, `${process.pid}\n`);
if (behaviour.sleepMs) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, behaviour.sleepMs);
if (behaviour.fail) { console.error('renderer broke'); process.exit(3); }
if (behaviour.bumpProject) {
  const project = JSON.parse(readFileSync(behaviour.bumpProject, 'utf8'));
  project.revision += 1;
  writeFileSync(behaviour.bumpProject, JSON.stringify(project));
}
const onePixel = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
const summary = { params: request.params, fps: request.fps, frameCount: 0, renderVersion: 1 };
const picture = (name) => writeFileSync(join(request.outputDir, name), Buffer.from(onePixel, 'base64'));
if (request.mode === 'still' && !behaviour.noThumbnail) picture('thumbnail.png');
if (request.mode === 'frames') {
  picture('frame-000000.png');
  if (!behaviour.noThumbnail) picture('thumbnail.png');
  writeFileSync(join(request.outputDir, 'manifest.json'), JSON.stringify(summary));
}
if (request.mode === 'poster') {
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="36"><rect width="64" height="36" fill="#ff0000"/></svg>';
  process.stdout.write(JSON.stringify({ svg, ...summary }));
}
)js";

fs::path install(const fs::path& program_dir) {
    const fs::path folder = program_dir / "bin" / "motion";
    fs::create_directories(folder);
    write_text(folder / "render.mjs", kRecordingRenderer);
    return folder;
}

}  // namespace

// The temporary folder must exist before the script is installed in it and before it is made the
// executable directory. As dir_ is declared first it is destroyed last, after installed_ has gone.
RecordingMotionRenderer::RecordingMotionRenderer() : dir_(std::in_place) {
    folder_ = install(dir_->path());
    installed_.emplace(dir_->path());
}

// Leaves dir_ and installed_ empty: the folder belongs to the caller and this process's executable
// directory is untouched.
RecordingMotionRenderer::RecordingMotionRenderer(const fs::path& program_dir) : folder_(install(program_dir)) {}

std::vector<Json> RecordingMotionRenderer::requests() const {
    std::vector<fs::path> files;
    std::error_code error;
    // Before the first run there is no requests folder; the error code turns that into an empty
    // list instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder_ / "requests", error)) files.push_back(entry.path());
    // Directory order is unspecified; the padded names sort in the order the runs were recorded.
    std::sort(files.begin(), files.end());
    std::vector<Json> requests;
    for (const fs::path& file : files) requests.push_back(MUST(parse_json(read_text(file))));
    return requests;
}

// Stays in force for every later run until another call replaces it; an empty object restores the
// plain answers.
void RecordingMotionRenderer::behave(const Json& behaviour) const {
    write_text(folder_ / "behaviour.json", to_compact_json(behaviour));
}

bool preview_folders_left(const TempHome& home) {
    const fs::path previews = home.data_dir() / "motion-previews";
    std::error_code error;
    // is_empty gives false for a missing path, so without the exists check a folder never made
    // would count as left over.
    return fs::exists(previews, error) && !fs::is_empty(previews, error);
}

fs::path write_data_url_picture(const Json& url, const fs::path& file) {
    constexpr std::string_view prefix = "data:image/png;base64,";
    const std::string text = url.is_string() ? url.get<std::string>() : std::string();
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    // Text no longer than the prefix decodes as empty, because substr past the end of a shorter
    // text would throw.
    const auto bytes = base64_decode(text.size() > prefix.size() ? std::string_view(text).substr(prefix.size()) : "");
    EXPECT_TRUE(bytes.ok());
    write_text(file, bytes.ok() ? *bytes : std::string());
    return file;
}

}  // namespace vantrel::testing
