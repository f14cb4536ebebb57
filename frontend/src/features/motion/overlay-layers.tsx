// The extra layers of a template instance, drawn over its design: each only
// in its own time, entering with the generic easing and fading at its end.
import type { MotionOverlay } from "../../model/motion-params";
import { spaceWidth, type DesignFrame } from "./design-frame";
import { phaseProgress } from "./motion-progress";
import { TextBox } from "./frame-parts";
import { num } from "./svg-numbers";

function Layer({ overlay, frame }: { overlay: MotionOverlay; frame: DesignFrame }) {
    const { enterDuration, exitDuration, easing, entrance } = frame.params.motion;
    const j = entrance === "none" ? 1 : phaseProgress(easing, overlay.start, enterDuration, frame.clock.frame, frame.clock.fps);
    const opacity = j * Math.min(1, (overlay.end - frame.t) / Math.max(0.1, exitDuration));
    const x = (overlay.x / 100) * spaceWidth;
    const y = (overlay.y / 100) * frame.H;
    const width = (overlay.width / 100) * spaceWidth;
    const height = (overlay.height / 100) * frame.H;
    const size = overlay.fontSize;
    let body;
    switch (overlay.type) {
        case "circle":
            body = (
                <ellipse
                    cx={num(x + width / 2)}
                    cy={num(y + height / 2)}
                    rx={num(width / 2)}
                    ry={num(height / 2)}
                    fill="none"
                    stroke={overlay.color}
                    strokeWidth={3}
                />
            );
            break;
        case "line":
        case "arrow": {
            const [endX, endY] = [x + width * j, y + height * j];
            const angle = Math.atan2(height, width);
            const head = 18;
            const barb = (side: number) =>
                `M${num(endX)} ${num(endY)} L${num(endX - head * Math.cos(angle + side))} ${num(endY - head * Math.sin(angle + side))}`;
            body = (
                <g stroke={overlay.color} strokeWidth={4} strokeLinecap="round" fill="none">
                    <line x1={num(x)} y1={num(y)} x2={num(endX)} y2={num(endY)} />
                    {overlay.type === "arrow" && j > 0 && <path d={`${barb(0.5)} ${barb(-0.5)}`} />}
                </g>
            );
            break;
        }
        case "badge":
            body = (
                <g>
                    <rect x={num(x - 12)} y={num(y - size)} width={num(width)} height={num(1.6 * size)} rx={8} fill={overlay.color} />
                    <TextBox text={overlay.text} x={x} y={y} width={width - 24} size={size} weight={650} fill={frame.palette.background} maxLines={1} />
                </g>
            );
            break;
        default:
            body = <TextBox text={overlay.text} x={x} y={y} width={width} size={size} weight={600} fill={overlay.color} maxLines={4} />;
    }
    return (
        <g
            data-overlay={overlay.id}
            opacity={opacity < 1 ? num(Math.max(0, opacity)) : undefined}
            transform={j < 1 ? `translate(0 ${num((1 - j) * 18)})` : undefined}
        >
            {body}
        </g>
    );
}

export function OverlayLayers({ frame }: { frame: DesignFrame }) {
    return frame.params.overlays.map((overlay) =>
        overlay.start <= frame.t && frame.t < overlay.end ? <Layer key={overlay.id} overlay={overlay} frame={frame} /> : null,
    );
}
