// One worker of a frames run: draws the frames it is handed and writes each
// as soon as it is made, so memory does not grow with the frame count.

import { parentPort, workerData } from 'node:worker_threads';
import { drawFrame } from '../drawing.mjs';
import { framePath, writeWhole } from './output_files.mjs';
import { rasterise } from './rasterise.mjs';
import { cutTextFaces } from './text_faces.mjs';

const { settled, folder, facesFolder } = workerData;
cutTextFaces(facesFolder);

parentPort.on('message', (index) => {
    writeWhole(framePath(folder, index), rasterise(drawFrame(settled, index / settled.fps)));
    parentPort.postMessage(index);
});
