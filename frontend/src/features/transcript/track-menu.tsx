import { useRef, useState } from "react";
import { translate } from "../../language/language";
import type { TrackCandidate } from "../../model/transcript-tracks";
import { Popover } from "../../ui/popover";

interface TrackMenuProps {
    candidates: readonly TrackCandidate[];
    chosen: readonly string[];
    transcribing: boolean;
    disabled: boolean;
    onChoose: (trackIds: string[]) => void;
    onStart: () => void;
}

/** The button that opens the choice of tracks, and the menu with its start button. */
export function TrackMenu({ candidates, chosen, transcribing, disabled, onChoose, onStart }: TrackMenuProps) {
    const anchor = useRef<HTMLButtonElement>(null);
    const [open, setOpen] = useState(false);
    const toggle = (trackId: string) => onChoose(chosen.includes(trackId) ? chosen.filter((id) => id !== trackId) : [...chosen, trackId]);
    return (
        <>
            <button ref={anchor} type="button" className="transcript-button transcript-button--main" disabled={disabled} onClick={() => setOpen(!open)}>
                {translate(transcribing ? "正在转录" : "选择转录轨道")}
            </button>
            {open && !disabled && (
                <Popover anchor={anchor} label={translate("转录哪些轨道")} onClose={() => setOpen(false)}>
                    <div className="transcript-menu">
                        <p className="transcript-menu__title">{translate("转录哪些轨道")}</p>
                        {candidates.map(({ track, assetNames }) => (
                            <label key={track.id} className="transcript-menu__row">
                                <input type="checkbox" checked={chosen.includes(track.id)} onChange={() => toggle(track.id)} />
                                <span className="transcript-menu__track">{track.name ?? track.id}</span>
                                <span className="transcript-menu__assets">{assetNames.join(translate("、"))}</span>
                            </label>
                        ))}
                        <button
                            type="button"
                            className="transcript-button transcript-button--main"
                            disabled={chosen.length === 0}
                            onClick={() => {
                                setOpen(false);
                                onStart();
                            }}
                        >
                            {translate("转录所选轨道（{0}）", { 0: chosen.length })}
                        </button>
                    </div>
                </Popover>
            )}
        </>
    );
}
