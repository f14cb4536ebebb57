// The motion renderer: `node render.mjs <request.json>`. Modes "frames",
// "poster", "still" and "edit-scene"; exit status 0 only on success, the
// failure's message on standard error. SIGTERM keeps its default action, so
// the process, workers included, ends at once.

import { join } from 'node:path';
import { drawFrame } from './drawing.mjs';
import { renderFrames } from './src/frames_mode.mjs';
import { RecordError } from './src/merge_patch.mjs';
import { outputFolder, writeWhole } from './src/output_files.mjs';
import { rasterise } from './src/rasterise.mjs';
import { posterSeconds, readRequestFile, renderSummary, settleRequest } from './src/render_request.mjs';
import { applySceneEdit } from './src/scene_edit.mjs';

function stillSeconds(request) {
    const seconds = request.seconds;
    if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds < 0 || seconds > 60)
        throw new RecordError('渲染请求无效：seconds 需为 0–60 的秒数');
    return seconds;
}

function editDuration(request) {
    const duration = request.duration;
    return typeof duration === 'number' && Number.isFinite(duration) ? duration : undefined;
}

async function run(requestPath) {
    const request = readRequestFile(requestPath);
    switch (request.mode) {
    case 'frames':
        await renderFrames(settleRequest(request), requestPath);
        return;
    case 'poster': {
        const settled = settleRequest(request);
        const { svg } = drawFrame(settled, posterSeconds(settled));
        process.stdout.write(`${JSON.stringify({ svg, ...renderSummary(settled) })}\n`);
        return;
    }
    case 'still': {
        const seconds = stillSeconds(request);
        const settled = settleRequest(request);
        writeWhole(join(outputFolder(settled), 'thumbnail.png'), rasterise(drawFrame(settled, seconds)));
        return;
    }
    case 'edit-scene':
        process.stdout.write(`${JSON.stringify(applySceneEdit(request.scene, request.edit, editDuration(request)))}\n`);
        return;
    default:
        throw new RecordError('渲染请求无效：mode 需为 frames、poster、still 或 edit-scene');
    }
}

if (process.argv.length !== 3) {
    process.stderr.write('用法：node render.mjs <request.json>\n');
    process.exit(2);
}
try {
    await run(process.argv[2]);
} catch (error) {
    process.stderr.write(`${error instanceof RecordError ? error.message : error?.message ?? String(error)}\n`);
    process.exitCode = 1;
}
