// A permission the agent waits for: the tool it concerns, its details and
// raw input, one button per option in the agent's order, and "取消".
import { useState } from "react";
import { translate } from "../../language/language";
import type { PermissionRequest } from "../../model/agent-event";
import type { ToolPart } from "../../model/chat";
import { labelOfTool, toolDetailsText } from "./activity-summary";
import { permissionOptionLabel } from "./permission-labels";
import { commandOf } from "./tool-parts";

interface PermissionRequestProps {
    permission: PermissionRequest;
    disabled: boolean;
    onAnswer: (optionId: string | null) => void;
}

function toolOf(permission: PermissionRequest): ToolPart {
    const call = permission.toolCall ?? {};
    return {
        kind: "tool",
        id: permission.token,
        title: call.title,
        name: call.toolName ?? call.name,
        toolKind: call.kind,
        command: commandOf(call.rawInput),
        status: "pending",
        detail: "",
    };
}

export function PermissionRequestView({ permission, disabled, onAnswer }: PermissionRequestProps) {
    const [open, setOpen] = useState(false);
    const tool = toolOf(permission);
    const label = labelOfTool(tool);
    const details = toolDetailsText(tool, label);
    const raw = permission.toolCall?.rawInput;
    return (
        <section className="permission-request" aria-label={translate("需要你确认")}>
            <p className="permission-request__heading">{translate("需要你确认")}</p>
            <p className="permission-request__tool">{translate(label)}</p>
            <button type="button" className="link-button" aria-expanded={open} onClick={() => setOpen(!open)}>
                {translate("查看操作详情")}
            </button>
            {open && (
                <pre className="permission-request__details">
                    {[details, raw === undefined ? "" : JSON.stringify(raw, null, 2)].filter(Boolean).join("\n\n")}
                </pre>
            )}
            <div className="permission-request__options">
                {(permission.options ?? []).map((option, index) => {
                    const { text, translated } = permissionOptionLabel(option);
                    const { optionId } = option;
                    return (
                        <button
                            key={index}
                            type="button"
                            disabled={disabled || optionId === undefined}
                            onClick={() => optionId !== undefined && onAnswer(optionId)}
                        >
                            {translated ? translate(text) : text}
                        </button>
                    );
                })}
                <button type="button" disabled={disabled} onClick={() => onAnswer(null)}>
                    {translate("取消")}
                </button>
            </div>
        </section>
    );
}
