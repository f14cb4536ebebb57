// The toolbar's pill that names the chosen agent and model; it opens the picker.
import { useEffect, useRef, useState } from "react";
import { translate, useInterfaceLocale } from "../../language/language";
import { useAgentSetup, useBusyLabel } from "../../store/selectors";
import { Popover } from "../../ui/popover";
import { AgentGuide } from "./agent-guide";
import { AgentMark } from "./agent-marks";
import { AgentPicker } from "./agent-picker";
import type { AgentSetupController } from "./agent-setup-controller";
import { pillText } from "./model-pill-text";

export function ModelPill({ controller }: { controller: AgentSetupController }) {
    useInterfaceLocale();
    const { selectedAgent, options, changing, reopenRequests } = useAgentSetup();
    const busy = useBusyLabel() !== "";
    const anchor = useRef<HTMLButtonElement>(null);
    const [open, setOpen] = useState(false);
    const [guideOpen, setGuideOpen] = useState(false);
    const text = pillText(selectedAgent, options[selectedAgent] ?? []);

    const openPicker = () => {
        setOpen(true);
        controller.refreshOnOpen();
    };
    // A login that the picker started brings the picker back once it succeeded.
    const handledReopen = useRef(reopenRequests);
    useEffect(() => {
        if (reopenRequests === handledReopen.current) return;
        handledReopen.current = reopenRequests;
        openPicker();
    });

    return (
        <>
            <button
                ref={anchor}
                type="button"
                className="model-pill"
                aria-label={translate("Agent 与模型")}
                aria-haspopup="menu"
                aria-expanded={open}
                data-hint={text.tooltip}
                aria-description={text.tooltip}
                disabled={busy || changing}
                onClick={() => (open ? setOpen(false) : openPicker())}
            >
                <AgentMark agent={selectedAgent} size={14} />
                <span className="model-pill__model">{text.model}</span>
                {text.effort && <span className="model-pill__effort">{text.effort}</span>}
                <span className="model-pill__arrow" aria-hidden="true">
                    ⌄
                </span>
            </button>
            {open && (
                <Popover anchor={anchor} label={translate("Agent 与模型")} onClose={() => setOpen(false)}>
                    <AgentPicker
                        controller={controller}
                        onOpenGuide={() => {
                            setOpen(false);
                            setGuideOpen(true);
                        }}
                        onLogin={() => {
                            setOpen(false);
                            controller.startLogin();
                        }}
                    />
                </Popover>
            )}
            {guideOpen && <AgentGuide onClose={() => setGuideOpen(false)} />}
        </>
    );
}
