import { useState } from "react";
import { translate } from "../../language/language";
import type { MotionTemplate } from "../../model/motion-catalogue";
import { templateParams, type MotionParams } from "../../model/motion-params";
import { Icon } from "../../ui/icon";
import { renderComposition } from "../motion/composition";
import { useOnScreen, usePreviewClock, useReducedMotion } from "./preview-clock";

const previewFps = 30;

// Each template's defaults, checked once: the catalogue never changes at run time.
const defaultParams = new Map<string, MotionParams | undefined>();
export function sampleParams(templateId: string): MotionParams | undefined {
    if (!defaultParams.has(templateId)) {
        const checked = templateParams(templateId, {});
        defaultParams.set(templateId, checked.ok ? checked.value : undefined);
    }
    return defaultParams.get(templateId);
}

interface TemplateCardProps {
    template: MotionTemplate;
    selected: boolean;
    disabled: boolean;
    onPreview: () => void;
    onAdd: () => void;
    onAttach: () => void;
}

/** One template of the library: a still picture that moves while the card is pointed at or focused. */
export function TemplateCard({ template, selected, disabled, onPreview, onAdd, onAttach }: TemplateCardProps) {
    const [element, setElement] = useState<HTMLElement | null>(null);
    const [hovered, setHovered] = useState(false);
    const [focused, setFocused] = useState(false);
    // A card draws its picture once it has come on screen: the library holds dozens.
    const { visible, seen } = useOnScreen(element);
    const reduced = useReducedMotion();
    const live = (hovered || focused) && visible && !reduced;
    const [time, setTime] = usePreviewClock(live, template.duration);
    const still = Math.min(2.3, template.duration / 2);
    const shown = live ? time : still;
    const params = sampleParams(template.id);
    const restart = () => setTime(0);
    return (
        <article
            ref={setElement}
            className="template-card"
            data-template-id={template.id}
            data-preview-time={shown.toFixed(3)}
            onPointerEnter={() => {
                restart();
                setHovered(true);
            }}
            onPointerLeave={() => setHovered(false)}
            onFocus={() => {
                if (!focused) restart();
                setFocused(true);
            }}
            onBlur={(event) => {
                if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocused(false);
            }}
        >
            <button
                type="button"
                className="template-card__main"
                aria-label={`${translate("预览 ")}${template.name}`}
                data-hint={translate("单击预览，双击调整后添加")}
                aria-description={translate("单击预览，双击调整后添加")}
                aria-pressed={selected}
                disabled={disabled}
                onClick={onPreview}
                onDoubleClick={onAdd}
            >
                <span className="template-card__picture">
                    {params &&
                        seen &&
                        renderComposition(
                            template.id,
                            params,
                            Math.floor(Math.min(shown, template.duration) * previewFps),
                            previewFps,
                            960,
                            540,
                            template.duration,
                        )}
                    <span className="template-card__tag">{translate(" 预览")}</span>
                </span>
                <span className="template-card__name">{template.name}</span>
                <span className="template-card__effect">{template.effect}</span>
                <span className="template-card__description">{template.description}</span>
            </button>
            <div className="template-card__actions">
                <button
                    type="button"
                    aria-label={`${translate("调整并添加 ")}${template.name}`}
                    data-hint={translate("调整参数后添加")}
                    aria-description={translate("调整参数后添加")}
                    disabled={disabled}
                    onClick={onAdd}
                >
                    <Icon name="plus" />
                </button>
                <button
                    type="button"
                    aria-label={`${translate("附加 ")}${template.name}${translate(" 到对话")}`}
                    data-hint={translate("附加到对话")}
                    aria-description={translate("附加到对话")}
                    disabled={disabled}
                    onClick={onAttach}
                >
                    <Icon name="paperclip" />
                </button>
            </div>
        </article>
    );
}
