// A custom scene at one moment: its own width × height space fitted into the
// output (centred, aspect kept), its background, gradients and elements.
import type { AnimationScene, SceneGradient } from "../../model/animation-scene";
import type { ImageSources } from "./image-sources";
import { SceneElements } from "./scene-element";
import { num, pictureFont, type SvgIds } from "./svg-numbers";

const percent = (share: number) => `${num(share * 100)}%`;

function Gradient({ gradient, ids }: { gradient: SceneGradient; ids: SvgIds }) {
    const stops = gradient.stops.map((stop, index) => <stop key={index} offset={stop.offset} stopColor={stop.color} stopOpacity={stop.opacity} />);
    const id = ids(`gradient-${gradient.id}`);
    if (gradient.type === "radial") {
        const radius = Math.max(0.001, Math.hypot(gradient.x2 - gradient.x1, gradient.y2 - gradient.y1));
        return (
            <radialGradient id={id} cx={percent(gradient.x1)} cy={percent(gradient.y1)} r={percent(radius)}>
                {stops}
            </radialGradient>
        );
    }
    return (
        <linearGradient id={id} x1={percent(gradient.x1)} y1={percent(gradient.y1)} x2={percent(gradient.x2)} y2={percent(gradient.y2)}>
            {stops}
        </linearGradient>
    );
}

interface SceneCompositionProps {
    scene: AnimationScene;
    t: number;
    width: number;
    height: number;
    ids: SvgIds;
    imageSources: ImageSources;
    label: string;
}

export function SceneComposition({ scene, t, width, height, ids, imageSources, label }: SceneCompositionProps) {
    return (
        <svg
            className="motion-composition"
            xmlns="http://www.w3.org/2000/svg"
            width={width}
            height={height}
            viewBox={`0 0 ${scene.width} ${scene.height}`}
            preserveAspectRatio="xMidYMid meet"
            role="img"
            aria-label={label}
            {...pictureFont}
        >
            {scene.gradients.length > 0 && (
                <defs>
                    {scene.gradients.map((gradient) => (
                        <Gradient key={gradient.id} gradient={gradient} ids={ids} />
                    ))}
                </defs>
            )}
            {scene.background !== "transparent" && <rect width={scene.width} height={scene.height} fill={scene.background} />}
            <SceneElements elements={scene.elements} context={{ t, ids, imageSources }} />
        </svg>
    );
}
