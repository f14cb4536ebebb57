// A catalogue template at one moment: the 1200-unit space, the ground, the
// design (faded at the end, shifted by the placement), then the overlays.
import type { DesignFrame } from "./design-frame";
import { exitOpacity, spaceWidth } from "./design-frame";
import type { Design } from "./design-registry";
import { Backdrop } from "./frame-parts";
import { OverlayLayers } from "./overlay-layers";
import { num, pictureFont } from "./svg-numbers";

const placementShift = { auto: 0, center: 0, left: -45, right: 45 } as const;

interface TemplateCompositionProps {
    frame: DesignFrame;
    design: Design;
    width: number;
    height: number;
    label: string;
}

export function TemplateComposition({ frame, design: DesignView, width, height, label }: TemplateCompositionProps) {
    const opacity = exitOpacity(frame);
    const shift = placementShift[frame.params.placement];
    return (
        <svg
            className="motion-composition"
            xmlns="http://www.w3.org/2000/svg"
            width={width}
            height={height}
            viewBox={`0 0 ${spaceWidth} ${num(frame.H)}`}
            preserveAspectRatio="xMidYMid meet"
            role="img"
            aria-label={label}
            {...pictureFont}
        >
            <g opacity={opacity < 1 ? num(opacity) : undefined} data-part="picture">
                <Backdrop frame={frame} />
                <g transform={shift ? `translate(${shift} 0)` : undefined}>
                    <DesignView frame={frame} />
                </g>
                <OverlayLayers frame={frame} />
            </g>
        </svg>
    );
}

/** The picture of an id that has no design. */
export function UnavailableComposition({ width, height, text }: { width: number; height: number; text: string }) {
    return (
        <svg
            className="motion-composition"
            xmlns="http://www.w3.org/2000/svg"
            width={width}
            height={height}
            viewBox={`0 0 ${width} ${height}`}
            role="img"
            aria-label={text}
        >
            <text
                x={width / 2}
                y={height / 2}
                textAnchor="middle"
                dominantBaseline="middle"
                fontSize={Math.max(12, Math.min(width, height) / 12)}
                fill="#93aab9"
            >
                {text}
            </text>
        </svg>
    );
}
