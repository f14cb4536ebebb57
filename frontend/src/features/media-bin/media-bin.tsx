import { useState } from "react";
import { translate } from "../../language/language";
import { useBusyLabel, useCurrentProject, usePanels } from "../../store/selectors";
import { MotionLibrary } from "../motion-library/motion-library";
import { TranscriptPanel } from "../transcript/transcript-panel";
import { MyMedia } from "./my-media";
import "./media-bin.css";

const tabs = ["我的素材", "资源库", "文字稿"] as const;
type Tab = (typeof tabs)[number];

/** The bin beside the player: the project's media, the motion-graphics library and the transcript, marked while files hover over the window. */
export function MediaBin() {
    const project = useCurrentProject();
    const busy = useBusyLabel() !== "";
    const { dragActive } = usePanels();
    const [tab, setTab] = useState<Tab>("我的素材");
    return (
        <aside className={`media-bin${dragActive ? " media-bin--drop-target" : ""}`} aria-label={translate("素材")}>
            <div className="media-bin__tabs" role="tablist">
                {tabs.map((name) => (
                    <button key={name} type="button" role="tab" aria-selected={tab === name} className="media-bin__tab" onClick={() => setTab(name)}>
                        {translate(name)}
                    </button>
                ))}
            </div>
            <div className="media-bin__content" role="tabpanel" aria-label={translate(tab)}>
                {tab === "我的素材" && project && <MyMedia project={project} busy={busy} />}
                {tab === "资源库" && <MotionLibrary project={project} busy={busy} />}
                {tab === "文字稿" && <TranscriptPanel />}
            </div>
        </aside>
    );
}
