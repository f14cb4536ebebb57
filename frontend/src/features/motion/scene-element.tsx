// One element of a custom scene at time t: placed about its pivot, faded,
// clipped, revealed, and drawn by its kind.
import type { ImageElement, LineElement, PathElement, SceneElement } from "../../model/animation-scene";
import type { ImageSources } from "./image-sources";
import { animatedValues, type AnimatedValues } from "./keyframes";
import { SceneChart } from "./scene-chart";
import { numberText, SceneText } from "./scene-text";
import { num, placement, type SvgIds } from "./svg-numbers";
import { pathLength, shareDash } from "./path-length";

interface SceneContext {
    t: number;
    ids: SvgIds;
    imageSources: ImageSources;
}

// Kinds whose reveal is a wipe from the left; lines, paths and charts draw along themselves.
const wipedKinds = new Set<SceneElement["type"]>(["text", "number", "rect", "ellipse", "image", "group"]);

const paint = (value: string, ids: SvgIds) =>
    value === "transparent" ? "none" : value.startsWith("gradient:") ? `url(#${ids(`gradient-${value.slice("gradient:".length)}`)})` : value;

export function SceneElements({ elements, context }: { elements: readonly SceneElement[]; context: SceneContext }) {
    return elements.map((element) =>
        element.start <= context.t && context.t < element.end ? <SceneElementView key={element.id} element={element} context={context} /> : null,
    );
}

function SceneElementView({ element, context }: { element: SceneElement; context: SceneContext }) {
    const values = animatedValues(element, context.t);
    if (values.opacity <= 0) return null;
    const { width, height } = values;
    let content = <ElementContent element={element} values={values} context={context} />;
    if (wipedKinds.has(element.type) && values.reveal < 1) {
        const id = context.ids(`reveal-${element.id}`);
        content = (
            <g clipPath={`url(#${id})`}>
                <clipPath id={id}>
                    <rect width={num(values.reveal * width)} height={num(height)} />
                </clipPath>
                {content}
            </g>
        );
    }
    if (element.clip) {
        const clip = element.clip;
        const id = context.ids(`clip-${element.id}`);
        content = (
            <g clipPath={`url(#${id})`}>
                <clipPath id={id}>
                    {clip.type === "ellipse" ? (
                        <ellipse cx={num(clip.x + clip.width / 2)} cy={num(clip.y + clip.height / 2)} rx={num(clip.width / 2)} ry={num(clip.height / 2)} />
                    ) : (
                        <rect x={clip.x} y={clip.y} width={clip.width} height={clip.height} rx={clip.radius || undefined} />
                    )}
                </clipPath>
                {content}
            </g>
        );
    }
    const transform = placement(
        values.x,
        values.y,
        values.rotation,
        values.scale * values.scaleX,
        values.scale * values.scaleY,
        element.anchorX * width,
        element.anchorY * height,
    );
    return (
        <g transform={transform} opacity={values.opacity < 1 ? num(values.opacity) : undefined} data-element={element.id}>
            {content}
        </g>
    );
}

function ElementContent({ element, values, context }: { element: SceneElement; values: AnimatedValues; context: SceneContext }) {
    const { width, height } = values;
    switch (element.type) {
        case "text":
            return <SceneText element={element} text={element.text} width={width} height={height} />;
        case "number":
            return <SceneText element={element} text={numberText(element, values.value)} width={width} height={height} />;
        case "rect": {
            const stroke = paint(element.stroke, context.ids);
            const radius = Math.min(element.radius, width / 2, height / 2);
            return (
                <rect
                    width={num(width)}
                    height={num(height)}
                    rx={radius > 0 ? num(radius) : undefined}
                    fill={paint(element.fill, context.ids)}
                    stroke={stroke}
                    strokeWidth={element.strokeWidth}
                />
            );
        }
        case "ellipse":
            return (
                <ellipse
                    cx={num(width / 2)}
                    cy={num(height / 2)}
                    rx={num(width / 2)}
                    ry={num(height / 2)}
                    fill={paint(element.fill, context.ids)}
                    stroke={paint(element.stroke, context.ids)}
                    strokeWidth={element.strokeWidth}
                />
            );
        case "line":
        case "arrow":
            return <SceneLine element={element} width={width} height={height} reveal={values.reveal} />;
        case "path":
            return <ScenePath element={element} width={width} height={height} reveal={values.reveal} ids={context.ids} />;
        case "image":
            return <SceneImage element={element} width={width} height={height} imageSources={context.imageSources} />;
        case "chart":
            return <SceneChart chart={element} width={width} height={height} reveal={values.reveal} />;
        case "group":
            return <SceneElements elements={element.children} context={context} />;
    }
}

function SceneLine({ element, width, height, reveal }: { element: LineElement; width: number; height: number; reveal: number }) {
    if (reveal <= 0) return null;
    const [x, y] = [width * reveal, height * reveal];
    const angle = Math.atan2(height, width);
    // The head: two strokes back from the tip at half a radian either side of the line.
    const barb = (side: number) =>
        `M${num(x)} ${num(y)} L${num(x - element.arrowSize * Math.cos(angle + side))} ${num(y - element.arrowSize * Math.sin(angle + side))}`;
    return (
        <g stroke={element.stroke} strokeWidth={element.strokeWidth} strokeLinecap="round" fill="none">
            <line x1={0} y1={0} x2={num(x)} y2={num(y)} />
            {element.type === "arrow" && <path d={`${barb(0.5)} ${barb(-0.5)}`} />}
        </g>
    );
}

function ScenePath({ element, width, height, reveal, ids }: { element: PathElement; width: number; height: number; reveal: number; ids: SvgIds }) {
    // The stroke is drawn along the path for the reveal's share of its length; the fill stays whole.
    const dash = reveal < 1 ? { strokeDasharray: shareDash(pathLength(element.d), reveal) } : {};
    const path = <path d={element.d} fill={paint(element.fill, ids)} stroke={paint(element.stroke, ids)} strokeWidth={element.strokeWidth} {...dash} />;
    const box = element.viewBox;
    if (!box) return path;
    return (
        <svg width={num(width)} height={num(height)} viewBox={`${box.x} ${box.y} ${box.width} ${box.height}`} overflow="visible">
            {path}
        </svg>
    );
}

function SceneImage({ element, width, height, imageSources }: { element: ImageElement; width: number; height: number; imageSources: ImageSources }) {
    const source = Object.hasOwn(imageSources, element.assetId) ? imageSources[element.assetId] : undefined;
    if (!source) return null;
    const fit = element.fit === "cover" ? "xMidYMid slice" : "xMidYMid meet";
    const [pictureWidth, pictureHeight] = [source.width ?? 0, source.height ?? 0];
    // Without the picture's size the crop cannot be placed: the whole picture is fitted.
    if (!(pictureWidth > 0 && pictureHeight > 0)) return <image href={source.url} width={num(width)} height={num(height)} preserveAspectRatio={fit} />;
    const crop = element.crop ?? { x: 0, y: 0, width: 1, height: 1 };
    const viewBox = [crop.x * pictureWidth, crop.y * pictureHeight, crop.width * pictureWidth, crop.height * pictureHeight].map(num).join(" ");
    return (
        <svg width={num(width)} height={num(height)} viewBox={viewBox} preserveAspectRatio={fit}>
            <image href={source.url} width={pictureWidth} height={pictureHeight} />
        </svg>
    );
}
