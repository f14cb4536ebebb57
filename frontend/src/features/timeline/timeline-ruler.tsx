// The time ruler: only the ticks in sight are built.
import { rulerLabel, rulerScale, visibleTicks } from "./edits/view-scale";

interface RulerProps {
    zoom: number;
    fps: number;
    /** The seconds in sight. */
    from: number;
    to: number;
}

export function TimelineRuler({ zoom, fps, from, to }: RulerProps) {
    const scale = rulerScale(zoom, fps);
    return (
        <div className="timeline-ruler" data-ruler="" aria-hidden="true">
            {visibleTicks(scale, from, to).map((tick) => (
                <span key={tick.time} className={tick.major ? "timeline-tick timeline-tick--major" : "timeline-tick"} style={{ left: tick.time * zoom }}>
                    {tick.major && <span className="timeline-tick__label">{rulerLabel(tick.time, scale, fps)}</span>}
                </span>
            ))}
        </div>
    );
}
