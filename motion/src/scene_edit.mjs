// A SceneEdit applied to a stored scene: scene members replaced, then element
// operations by stable id, then the result completed and checked as a scene.

import { RecordError, isPlainObject, mergePatch } from './merge_patch.mjs';
import { completeRecord, identifier, list, number, oneOf, optional, record } from './record_fields.mjs';
import { gradients, sceneBackground, sceneName, sceneRecord, sceneSize } from './scene_record.mjs';
import { checkSceneRules } from './scene_rules.mjs';

const anyObject = () => ({
    required: true,
    complete(value, path) {
        if (!isPlainObject(value)) throw new RecordError(`参数字段 ${path} 需为对象`);
        return value;
    },
});

const scenePatchRecord = record({
    name: optional(sceneName),
    width: optional(sceneSize()),
    height: optional(sceneSize()),
    background: optional(sceneBackground()),
    gradients: optional(gradients),
}, { optional: true });

const operationKinds = {
    // The element itself is checked with the whole scene after the edit.
    add: record({
        op: oneOf(['add']),
        element: anyObject(),
        parentId: optional(identifier()),
        index: optional(number({ min: 0, max: 128, integer: true })),
    }),
    update: record({ op: oneOf(['update']), id: identifier(), patch: anyObject() }),
    remove: record({ op: oneOf(['remove']), id: identifier() }),
};

const operation = {
    required: true,
    complete(value, path) {
        const kind = isPlainObject(value) && Object.hasOwn(operationKinds, value.op) ? operationKinds[value.op] : null;
        if (!kind) throw new RecordError(`参数字段 ${path}.op 需为 add、update、remove 之一`);
        return kind.complete(value, path);
    },
};

const editRecord = record({ scenePatch: scenePatchRecord, operations: list(operation, { max: 128 }) });

// The list that holds the element `id`, and its position there, at any depth.
function locate(elements, id) {
    for (let index = 0; index < elements.length; index += 1) {
        const element = elements[index];
        if (element?.id === id) return { list: elements, index };
        if (element?.type === 'group' && Array.isArray(element.children)) {
            const found = locate(element.children, id);
            if (found) return found;
        }
    }
    return null;
}

function applyOperation(elements, operation) {
    if (operation.op === 'add') {
        let target = elements;
        if (operation.parentId !== undefined) {
            const found = locate(elements, operation.parentId);
            const parent = found && found.list[found.index];
            if (!parent || parent.type !== 'group') throw new RecordError(`分组不存在：${operation.parentId}`);
            parent.children = Array.isArray(parent.children) ? parent.children : [];
            target = parent.children;
        }
        target.splice(Math.min(operation.index ?? target.length, target.length), 0, structuredClone(operation.element));
        return;
    }
    const found = locate(elements, operation.id);
    if (!found) throw new RecordError(`元素不存在：${operation.id}`);
    if (operation.op === 'remove') found.list.splice(found.index, 1);
    else found.list[found.index] = mergePatch(found.list[found.index], operation.patch);
}

export function applySceneEdit(scene, edit, duration) {
    if (!isPlainObject(scene)) throw new RecordError('缺少场景定义');
    const checked = completeRecord(editRecord, edit, 'edit');
    if (checked.scenePatch === undefined && checked.operations.length === 0)
        throw new RecordError('需要场景修改或元素操作');
    const edited = structuredClone(scene);
    Object.assign(edited, checked.scenePatch ?? {});
    if (!Array.isArray(edited.elements)) edited.elements = [];
    for (const step of checked.operations) applyOperation(edited.elements, step);
    const completed = completeRecord(sceneRecord, edited, 'scene');
    checkSceneRules(completed, duration);
    return completed;
}
