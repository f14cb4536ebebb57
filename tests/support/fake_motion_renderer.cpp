/*
 * Writes a Node.js script to bin/motion/render.mjs in a temporary folder and prepares the JSON
 * request that steers it. Size, count and misbehaviour travel in the request, so one installed
 * script serves differently behaving folders. Runs are noted in the folder's runs.log, which
 * renderer_runs reads back.
 */
#include "tests/support/fake_motion_renderer.h"

#include <algorithm>
#include <string>

#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;
namespace {

// The run is logged before the sleep and the failure exits, so runs that fail count too. The
// manifest comes last, after the pictures and the progress line; a dropped frame still ends with a
// manifest and status 0. As an example, 90 frames at 30 fps report out_time_us=3000000.
constexpr const char* kFakeRenderer = R"js(
import { readFileSync, writeFileSync, appendFileSync, unlinkSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
const request = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const folder = request.framesPath;
appendFileSync(join(folder, 'runs.log'), 'run\n');
if (request.sleepMs) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, request.sleepMs);
if (request.fail) { console.error('renderer broke'); process.exit(3); }
const made = spawnSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i',
  `testsrc=s=${request.size}:r=${request.fps}`, '-frames:v', String(request.frames), '-start_number', '0',
  join(folder, 'frame-%06d.png')], { stdio: ['ignore', 'ignore', 'inherit'] });
if (made.status !== 0) process.exit(4);
if (request.dropFrame !== undefined)
  unlinkSync(join(folder, `frame-${String(request.dropFrame).padStart(6, '0')}.png`));
console.log(`out_time_us=${Math.round(request.frames / request.fps * 1e6)}`);
writeFileSync(join(folder, 'manifest.json'), JSON.stringify(request.manifest));
)js";

}  // namespace

FakeMotionRenderer::FakeMotionRenderer() {
    const fs::path script = dir_.path() / "bin" / "motion" / "render.mjs";
    fs::create_directories(script.parent_path());
    write_text(script, kFakeRenderer);
}

void write_render_request(const fs::path& folder, unsigned frames, const Json& manifest, Json extra) {
    fs::create_directories(folder);
    Json request = {{"framesPath", folder.string()}, {"frames", frames}, {"size", "64x48"}, {"fps", 30u},
                    {"manifest", manifest}};
    // Extra keys are merged after the defaults and replace them: an extra fps of 25 wins over the
    // 30 above, while sleepMs is simply added.
    for (auto& [key, value] : extra.items()) request[key] = value;
    write_text(folder / "render-request.json", to_compact_json(request));
}

std::size_t renderer_runs(const fs::path& folder) {
    const std::string log = read_text(folder / "runs.log");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
}

}  // namespace vantrel::testing
