// A frames run: every frame in worker threads, progress as the frames from 0
// are done, then the manifest and, for a save's own request, the thumbnail.

import { availableParallelism } from 'node:os';
import { basename, join } from 'node:path';
import { Worker } from 'node:worker_threads';
import { drawFrame } from '../drawing.mjs';
import { outputFolder, thumbnailWidth, writeWhole } from './output_files.mjs';
import { rasterise } from './rasterise.mjs';
import { posterSeconds, renderSummary } from './render_request.mjs';
import { textFacesFolder } from './text_faces.mjs';

const MAX_WORKERS = 8;

function workerCount(frameCount) {
    const asked = Number.parseInt(process.env.VANTREL_MOTION_WORKERS ?? '', 10);
    const count = Number.isInteger(asked) && asked > 0 ? asked : Math.min(availableParallelism(), MAX_WORKERS);
    return Math.max(1, Math.min(count, frameCount));
}

function renderAllFrames(settled, folder) {
    return new Promise((resolve, reject) => {
        const done = new Uint8Array(settled.frameCount);
        const workers = [];
        let next = 0;
        let prefix = 0;
        let finished = 0;
        const stop = (error) => {
            for (const worker of workers) worker.terminate();
            if (error) reject(error);
            else resolve();
        };
        const handOut = (worker) => {
            if (next < settled.frameCount) worker.postMessage(next++);
        };
        for (let i = 0; i < workerCount(settled.frameCount); i += 1) {
            const worker = new Worker(new URL('./frame_worker.mjs', import.meta.url), {
                workerData: { settled, folder, facesFolder: textFacesFolder() },
            });
            workers.push(worker);
            worker.on('message', (index) => {
                done[index] = 1;
                finished += 1;
                const before = prefix;
                while (prefix < settled.frameCount && done[prefix]) prefix += 1;
                if (prefix > before) process.stdout.write(`out_time_us=${Math.round((prefix / settled.fps) * 1e6)}\n`);
                if (finished === settled.frameCount) stop();
                else handOut(worker);
            });
            worker.on('error', stop);
            // Two frames in flight per worker keep it busy while the next is handed out.
            handOut(worker);
            handOut(worker);
        }
    });
}

export async function renderFrames(settled, requestPath) {
    const folder = outputFolder(settled);
    await renderAllFrames(settled, folder);
    writeWhole(join(folder, 'manifest.json'), JSON.stringify(renderSummary(settled), null, 2));
    // The picture of a saved animation comes from its save; owed frames leave it as it was.
    if (basename(requestPath) === 'input.json') {
        const poster = drawFrame(settled, posterSeconds(settled));
        writeWhole(join(folder, 'thumbnail.png'), rasterise(poster, thumbnailWidth(settled)));
    }
}
