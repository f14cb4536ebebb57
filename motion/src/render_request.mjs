// A renderer request read and settled: the completed parameters, the output
// size, the frame rate and the frame count every mode reports alike.

import { readFileSync } from 'node:fs';
import { RecordError, isPlainObject } from './merge_patch.mjs';
import { completeParameters } from './parameter_record.mjs';

// Changes only when the drawing changes: owed frames of saves drawn by
// another version are refused, since they would not match their poster.
export const RENDER_VERSION = 4;

const DEFAULT_FPS = 30;

function invalid(detail) {
    return new RecordError(`渲染请求无效：${detail}`);
}

export function readRequestFile(path) {
    let request;
    try {
        request = JSON.parse(readFileSync(path, 'utf8'));
    } catch (error) {
        throw invalid(`无法读取 ${path}（${error.message}）`);
    }
    if (!isPlainObject(request)) throw invalid('请求需为 JSON 对象');
    return request;
}

function optionalNumber(request, key, { min, max, integer = false }) {
    const value = request[key];
    if (value === undefined || value === null) return undefined;
    if (typeof value !== 'number' || !Number.isFinite(value) || (integer && !Number.isInteger(value)) ||
        value < min || value > max) throw invalid(`${key} 需为 ${min}–${max} 的${integer ? '整数' : '数字'}`);
    return value;
}

export function settleRequest(request) {
    if (typeof request.templateId !== 'string') throw invalid('缺少 templateId');
    const durationGiven = optionalNumber(request, 'duration', { min: 0.001, max: 60 });
    const fps = optionalNumber(request, 'fps', { min: 1, max: 240 }) ?? DEFAULT_FPS;
    const { template, params } = completeParameters(request.templateId, request.params, durationGiven ?? undefined);
    const duration = durationGiven ?? template.duration;
    const scene = params.scene;
    const width = optionalNumber(request, 'width', { min: 16, max: 8192, integer: true }) ?? scene?.width ?? 1920;
    const height = optionalNumber(request, 'height', { min: 16, max: 8192, integer: true }) ?? scene?.height ?? 1080;
    const imageSources = isPlainObject(request.imageSources) ? request.imageSources : {};
    return {
        mode: request.mode,
        templateId: template.id,
        params,
        width,
        height,
        fps,
        duration,
        frameCount: Math.max(1, Math.round(duration * fps)),
        outputDir: request.outputDir,
        imageUrl: typeof request.imageUrl === 'string' ? request.imageUrl : null,
        imageSources,
    };
}

// What a frames run's manifest and a poster run's answer both report.
export function renderSummary(settled) {
    return { params: settled.params, fps: settled.fps, frameCount: settled.frameCount, renderVersion: RENDER_VERSION };
}

// The moment a poster shows: well into the hold, before any exit. Catalogue
// templates count their figures after entering, so their poster waits for that.
export function posterSeconds(settled) {
    const { motion } = settled.params;
    const counted = settled.params.scene ? 0 : motion.enterDuration + 2 * motion.stagger + motion.counterDuration + 0.2;
    const entered = motion.delay + Math.max(motion.enterDuration + 0.4, counted);
    const leaving = settled.duration - motion.exitDuration - 1 / settled.fps;
    return Math.max(0, Math.min(entered, leaving, settled.duration * 0.5 + 0.5, settled.duration - 1 / settled.fps));
}
