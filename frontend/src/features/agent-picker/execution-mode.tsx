// The toolbar's execution-mode button of the outside agents that have one,
// with its menu of modes; modes that grant full access are marked.
import { useRef, useState } from "react";
import { translate } from "../../language/language";
import { useAgentSetup, useBusyLabel } from "../../store/selectors";
import { Popover } from "../../ui/popover";
import { agentLabel } from "./agent-catalogue";
import type { AgentSetupController } from "./agent-setup-controller";
import { ChoiceList } from "./choice-list";
import { modeOptionOf, type ModeChoice } from "./mode-presets";

const shownName = (choice: ModeChoice) => (choice.translated ? translate(choice.name) : choice.name);
const shownDescription = (choice: ModeChoice) => (choice.translated ? translate(choice.description) : choice.description);

function ModeIcon({ fullAccess }: { fullAccess: boolean }) {
    return (
        <svg className={fullAccess ? "mode-icon mode-icon--full" : "mode-icon"} width="14" height="14" viewBox="0 0 16 16" aria-hidden="true">
            <path
                d="M8 1.5 L13.5 3.5 V8 C13.5 11 11 13.3 8 14.5 C5 13.3 2.5 11 2.5 8 V3.5 Z"
                fill="none"
                stroke="currentColor"
                strokeWidth="1.4"
                strokeLinejoin="round"
            />
            {fullAccess ? (
                <path d="M8 5 V8.6 M8 10.8 V11" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
            ) : (
                <path d="M5.6 8 L7.3 9.7 L10.4 6.4" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" strokeLinejoin="round" />
            )}
        </svg>
    );
}

export function ExecutionMode({ controller }: { controller: AgentSetupController }) {
    const { selectedAgent, options, changing } = useAgentSetup();
    const busy = useBusyLabel() !== "";
    const anchor = useRef<HTMLButtonElement>(null);
    const [open, setOpen] = useState(false);
    const mode = modeOptionOf(selectedAgent, options[selectedAgent] ?? []);
    if (!mode) return null;
    const current = mode.current;
    return (
        <>
            <button
                ref={anchor}
                type="button"
                className="mode-button"
                aria-label={translate("执行模式：{0}", { 0: shownName(current) })}
                aria-haspopup="menu"
                aria-expanded={open}
                data-hint={shownDescription(current)}
                aria-description={shownDescription(current)}
                data-full-access={current.fullAccess}
                disabled={busy || changing}
                onClick={() => {
                    if (open) return setOpen(false);
                    setOpen(true);
                    controller.refreshOnOpen();
                }}
            >
                <ModeIcon fullAccess={current.fullAccess} />
                <span>{shownName(current)}</span>
            </button>
            {open && (
                <Popover anchor={anchor} label={translate("执行模式：{0}", { 0: shownName(current) })} onClose={() => setOpen(false)}>
                    <div className="mode-menu">
                        <h3 className="menu-heading">{`${translate("执行模式 ·")} ${agentLabel(selectedAgent)}`}</h3>
                        <ChoiceList
                            label={translate("模式")}
                            choices={mode.choices.map((choice) => ({
                                value: choice.value,
                                name: shownName(choice),
                                description: shownDescription(choice),
                                lead: <ModeIcon fullAccess={choice.fullAccess} />,
                                data: { "data-full-access": String(choice.fullAccess) },
                            }))}
                            current={current.value}
                            disabled={changing}
                            onChoose={(value) => {
                                setOpen(false);
                                void controller.chooseOption(mode.option.id, value);
                            }}
                        />
                    </div>
                </Popover>
            )}
        </>
    );
}
