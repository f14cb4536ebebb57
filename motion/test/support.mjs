// Shared by the suites: a renderer folder built once per suite into a
// temporary folder, runs of it on request files, and pictures to feed it.

import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildRenderer } from '../build.mjs';

const made = [];
process.on('exit', () => {
    for (const folder of made) rmSync(folder, { recursive: true, force: true });
});

export function temporaryFolder(prefix = 'motion-test-') {
    const folder = mkdtempSync(join(tmpdir(), prefix));
    made.push(folder);
    return folder;
}

let script;
export function rendererScript() {
    script ??= join(buildRenderer(join(temporaryFolder('motion-dist-'), 'motion')), 'render.mjs');
    return script;
}

// Writes `request` as `fileName` in a fresh folder and starts the renderer on it.
export function startRenderer(request, { fileName = 'input.json', env } = {}) {
    const folder = temporaryFolder();
    const outputDir = join(folder, 'out');
    const path = join(folder, fileName);
    writeFileSync(path, JSON.stringify({ outputDir, ...request }));
    const child = spawn(process.execPath, [rendererScript(), path], {
        stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env },
    });
    const output = { stdout: '', stderr: '' };
    child.stdout.on('data', (chunk) => { output.stdout += chunk; });
    child.stderr.on('data', (chunk) => { output.stderr += chunk; });
    const finished = new Promise((resolve) => child.on('close', (status, signal) => resolve({ status, signal, ...output })));
    return { child, outputDir, finished };
}

export async function runRenderer(request, options) {
    const started = startRenderer(request, options);
    return { outputDir: started.outputDir, ...(await started.finished) };
}

// A PNG test picture from FFmpeg's lavfi source, as a data URL.
export function testPictureUrl(size = '64x48') {
    const made = spawnSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', `testsrc2=s=${size}`, '-frames:v', '1',
        '-f', 'image2pipe', '-c:v', 'png', '-'], { maxBuffer: 1 << 24 });
    if (made.status !== 0) throw new Error(made.stderr.toString());
    return `data:image/png;base64,${made.stdout.toString('base64')}`;
}

// Width, height and RGBA pixels of a PNG file, decoded by FFmpeg.
export function readPicture(path) {
    const probe = spawnSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=width,height',
        '-of', 'csv=p=0', path], { encoding: 'utf8' });
    const [width, height] = probe.stdout.trim().split(',').map(Number);
    const raw = spawnSync('ffmpeg', ['-v', 'error', '-i', path, '-f', 'rawvideo', '-pix_fmt', 'rgba', '-'],
        { maxBuffer: 1 << 28 }).stdout;
    return {
        width, height,
        pixel: (x, y) => [...raw.subarray((y * width + x) * 4, (y * width + x) * 4 + 4)],
    };
}
