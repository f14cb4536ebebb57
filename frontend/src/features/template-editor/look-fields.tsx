// The editor's look and timing: theme, accent, mode, durations and, for a
// new instance, where it is saved.
import { translate } from "../../language/language";
import { customSceneId } from "../../model/motion-catalogue";
import type { MotionParams, MotionRecord } from "../../model/motion-params";
import type { ParamsFieldProps } from "./content-fields";
import { longestGraphic, type SaveTarget } from "./editor-rules";
import { ChoiceInput, NumberInput } from "./form-controls";

const themes = [
    ["editorial", "纸张编辑"],
    ["studio", "深色演播室"],
    ["tech", "科技网格"],
] as const;
const modes = [
    ["overlay", "透明叠加"],
    ["full", "完整画面"],
] as const;
const targets = [
    ["timeline", "我的素材，并加入时间线"],
    ["assets", "仅保存到我的素材"],
] as const;

export function StyleFields({ template, params, onChange, disabled }: ParamsFieldProps) {
    if (template.id === customSceneId) return null;
    return (
        <div className="template-editor__row">
            <ChoiceInput<MotionParams["theme"]>
                label="主题"
                value={params.theme}
                choices={themes}
                disabled={disabled}
                onChange={(theme) => onChange({ theme })}
            />
            <label className="field">
                <span className="field__label">{translate("强调色")}</span>
                <input type="color" value={params.accent} disabled={disabled} onChange={(event) => onChange({ accent: event.target.value })} />
            </label>
            <ChoiceInput<MotionParams["mode"]>
                label="画面形式"
                value={params.mode}
                choices={modes}
                disabled={disabled}
                onChange={(mode) => onChange({ mode })}
            />
        </div>
    );
}

interface TimingFieldsProps extends ParamsFieldProps {
    duration: number;
    shortest: number;
    onDuration: (duration: number) => void;
}

export function TimingFields({ template, params, onChange, disabled, duration, shortest, onDuration }: TimingFieldsProps) {
    const changeMotion = (patch: Partial<MotionRecord>) => onChange({ motion: { ...params.motion, ...patch } });
    return (
        <div className="template-editor__row">
            <NumberInput label="动画时长（秒）" value={duration} min={shortest} max={longestGraphic} step={0.1} disabled={disabled} onChange={onDuration} />
            {template.id !== customSceneId && (
                <>
                    <NumberInput
                        label="文字大小"
                        value={params.fontScale}
                        min={0.6}
                        max={1.4}
                        step={0.05}
                        disabled={disabled}
                        onChange={(fontScale) => onChange({ fontScale })}
                    />
                    <NumberInput
                        label="入场时长（秒）"
                        value={params.motion.enterDuration}
                        min={0.1}
                        max={4}
                        step={0.05}
                        disabled={disabled}
                        onChange={(enterDuration) => changeMotion({ enterDuration })}
                    />
                    <NumberInput
                        label="逐项间隔（秒）"
                        value={params.motion.stagger}
                        min={0}
                        max={1}
                        step={0.01}
                        disabled={disabled}
                        onChange={(stagger) => changeMotion({ stagger })}
                    />
                </>
            )}
        </div>
    );
}

export function TargetField({ target, onTarget, disabled }: { target: SaveTarget; onTarget: (target: SaveTarget) => void; disabled: boolean }) {
    return <ChoiceInput<SaveTarget> label="保存位置" value={target} choices={targets} disabled={disabled} onChange={onTarget} />;
}
