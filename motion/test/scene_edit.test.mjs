import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { applySceneEdit } from '../src/scene_edit.mjs';

const scene = () => ({
    name: '场景',
    elements: [
        { id: 'title', type: 'text', text: '你好', keyframes: [{ time: 1, values: { x: 10 } }], clip: { width: 10, height: 10 } },
        { id: 'box', type: 'group', children: [{ id: 'inner', type: 'rect' }, { id: 'dot', type: 'ellipse' }] },
    ],
});
const ids = (elements) => elements.map((element) => element.id);
const failure = (edit, duration) => {
    try {
        applySceneEdit(scene(), edit, duration);
    } catch (error) {
        return error.message;
    }
    return null;
};

describe('scene edits', () => {
    test('add places an element in a group at its index, or at the end of the top level', () => {
        const edited = applySceneEdit(scene(), { operations: [
            { op: 'add', element: { id: 'first', type: 'rect' }, parentId: 'box', index: 0 },
            { op: 'add', element: { id: 'last', type: 'line' } },
            { op: 'add', element: { id: 'far', type: 'line' }, parentId: 'box', index: 99 },
        ] });
        assert.deepEqual(ids(edited.elements), ['title', 'box', 'last']);
        assert.deepEqual(ids(edited.elements[1].children), ['first', 'inner', 'dot', 'far']);
    });

    test('update merges: nested objects merge, arrays replace, null removes', () => {
        const edited = applySceneEdit(scene(), { operations: [{ op: 'update', id: 'title', patch: {
            text: '再见', clip: { type: 'ellipse' }, keyframes: [{ time: 2, values: { y: 5 } }] } },
        { op: 'update', id: 'dot', patch: { x: 30 } }] });
        const title = edited.elements[0];
        assert.equal(title.text, '再见');
        assert.deepEqual(title.clip, { type: 'ellipse', x: 0, y: 0, width: 10, height: 10, radius: 0 });
        assert.deepEqual(title.keyframes, [{ time: 2, easing: 'ease-out', values: { y: 5 } }]);
        assert.equal(edited.elements[1].children[1].x, 30);
        const unclipped = applySceneEdit(scene(), { operations: [{ op: 'update', id: 'title', patch: { clip: null } }] });
        assert.equal('clip' in unclipped.elements[0], false);
    });

    test('removing a group removes its children; scene members are replaced', () => {
        const edited = applySceneEdit(scene(), { scenePatch: { name: ' 新 ', background: '#101010' },
            operations: [{ op: 'remove', id: 'box' }, { op: 'add', element: { id: 'inner', type: 'rect' } }] });
        assert.deepEqual(ids(edited.elements), ['title', 'inner']);
        assert.equal(edited.name, '新');
        assert.equal(edited.background, '#101010');
    });

    const cases = [
        ['neither a scene patch nor an operation', {}, undefined, '需要场景修改或元素操作'],
        ['an empty operation list', { operations: [] }, undefined, '需要场景修改或元素操作'],
        ['an unknown element', { operations: [{ op: 'remove', id: 'ghost' }] }, undefined, '元素不存在：ghost'],
        ['a parent that is not a group', { operations: [{ op: 'add', parentId: 'title', element: { id: 'n', type: 'rect' } }] },
            undefined, '分组不存在：title'],
        ['a reserved key in a patch', { operations: [{ op: 'update', id: 'title', patch: JSON.parse('{"__proto__": {}}') }] },
            undefined, '无效参数字段'],
        ['an added duplicate id', { operations: [{ op: 'add', element: { id: 'dot', type: 'rect' } }] }, undefined,
            '元素 ID 重复：dot'],
        ['an element past the duration', { operations: [{ op: 'update', id: 'dot', patch: { start: 8 } }] }, 7,
            'dot 的开始时间或关键帧超出动画时长'],
        ['an unknown operation', { operations: [{ op: 'move', id: 'dot' }] }, undefined,
            '参数字段 edit.operations[0].op 需为 add、update、remove 之一'],
    ];
    for (const [name, edit, duration, message] of cases)
        test(name, () => assert.equal(failure(edit, duration), message));
});
