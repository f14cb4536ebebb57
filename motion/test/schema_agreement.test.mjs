// The schema files that agents read describe what the renderer accepts:
// completed records validate against them.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import Ajv2020 from 'ajv/dist/2020.js';
import { templateCatalog } from '../src/catalog.mjs';
import { completeParameters } from '../src/parameter_record.mjs';
import { applySceneEdit } from '../src/scene_edit.mjs';

const read = (name) => JSON.parse(readFileSync(new URL(`../${name}`, import.meta.url), 'utf8'));
const ajv = new Ajv2020({ strict: false, allErrors: true });
const parameters = ajv.compile(read('schema.json'));
const sceneSchema = read('scene-schema.json');
const scenes = ajv.compile({ ...sceneSchema, $ref: '#/$defs/scene' });
const edits = ajv.compile({ ...sceneSchema, $ref: '#/$defs/sceneEdit' });

describe('schema files', () => {
    for (const template of templateCatalog()) {
        test(`the completed defaults of ${template.id} validate against schema.json`, () => {
            const { params } = completeParameters(template.id, {});
            assert.ok(parameters(params), JSON.stringify(parameters.errors));
        });
    }

    test('a completed scene of every element kind validates against scene-schema.json', () => {
        const edit = { scenePatch: { background: '#000000', gradients: [{ id: 'g', type: 'radial',
            stops: [{ offset: 0, color: '#000000' }, { offset: 1, color: '#ffffff', opacity: 0.5 }] }] },
        operations: [
            { op: 'add', element: { id: 't', type: 'text', text: '字', keyframes: [{ time: 1, values: { opacity: 0 } }] } },
            { op: 'add', element: { id: 'n', type: 'number', value: 3, decimals: 1, suffix: '%' } },
            { op: 'add', element: { id: 'e', type: 'ellipse', fill: 'gradient:g', clip: { width: 5, height: 5 } } },
            { op: 'add', element: { id: 'l', type: 'line' } },
            { op: 'add', element: { id: 'a', type: 'arrow', arrowSize: 30 } },
            { op: 'add', element: { id: 'p', type: 'path', d: 'M0 0 L1 1 Z', viewBox: { width: 1, height: 1 } } },
            { op: 'add', element: { id: 'i', type: 'image', assetId: 'pic', crop: { x: 0, y: 0, width: 1, height: 1 } } },
            { op: 'add', element: { id: 'c', type: 'chart', chartType: 'donut', data: [{ label: 'x', value: 1 }] } },
            { op: 'add', element: { id: 'gr', type: 'group', children: [{ id: 'r2', type: 'rect' }] } },
        ] };
        assert.ok(edits(edit), JSON.stringify(edits.errors));
        const scene = applySceneEdit({ name: '全部', elements: [{ id: 'r', type: 'rect' }] }, edit, 7);
        assert.ok(scenes(scene), JSON.stringify(scenes.errors));
        const { params } = completeParameters('custom-scene', { scene });
        assert.ok(parameters(params), JSON.stringify(parameters.errors));
    });
});
