// A test page of pictures the motion renderer must draw alike, each at its
// full size, one per tile, with the request that makes the same picture:
//   view=templates&ids=a,b&shape=wide|tall&mode=full|overlay — each template with its sample items
//     entering, fully shown and leaving (over a fixed colour only fully shown);
//   view=scenes&shape=… — the gallery's custom scenes at three moments;
//   view=sample&id=…&patch=<JSON>&shape=… — one template with those parameters, fully shown.
import { createRoot } from "react-dom/client";
import { renderComposition } from "../../src/features/motion/composition";
import { motionCatalogue, type MotionTemplate } from "../../src/model/motion-catalogue";
import { templateParams } from "../../src/model/motion-params";
import { motionSampleItems } from "../../src/model/motion-samples";
import { galleryScenes } from "./motion-gallery-scenes";
import { agreementFps as fps, agreementImages } from "./renderer-agreement-scenes";

const query = new URLSearchParams(location.search);
// 640 wide, the width pictures are compared at.
const [width, height] = query.get("shape") === "tall" ? [640, 1138] : [640, 360];
const mode = query.get("mode") === "overlay" ? "overlay" : "full";
// What a transparent picture lies on; the test lays the renderer's frames on it too.
const ground = "#3a5a78";
const sceneDuration = 4;

interface Moment {
    name: string;
    frame: number;
}

/** Half way into the entrance, the middle, and during the fade at the end. */
function moments(duration: number): Moment[] {
    const count = Math.round(duration * fps);
    const all = [
        { name: "entering", frame: 12 },
        { name: "shown", frame: Math.floor(count / 2) },
        { name: "leaving", frame: count - 4 },
    ];
    return mode === "overlay" || query.get("view") === "sample" ? all.filter((moment) => moment.name === "shown") : all;
}

interface TileProps {
    name: string;
    templateId: string;
    patch: Record<string, unknown>;
    duration: number;
}

function Tiles({ name: tileName, templateId, patch, duration }: TileProps) {
    const checked = templateParams(templateId, patch);
    if (!checked.ok) return <p data-refused={templateId}>{checked.message}</p>;
    return moments(duration).map(({ name, frame }) => (
        <div
            key={name}
            data-tile={tileName}
            data-template={templateId}
            data-moment={name}
            data-frame={frame}
            data-duration={duration}
            data-patch={JSON.stringify(patch)}
            style={{ width, height, background: ground, flexShrink: 0 }}
        >
            {renderComposition(templateId, checked.value, frame, fps, width, height, duration, undefined, agreementImages)}
        </div>
    ));
}

function samplePatch(template: MotionTemplate): Record<string, unknown> {
    const items = motionSampleItems[template.id];
    return items.length > 0 ? { mode, items } : { mode };
}

function TemplatesView() {
    const ids = (query.get("ids") ?? "").split(",");
    return motionCatalogue
        .filter((template) => ids.includes(template.id))
        .map((template) => <Tiles key={template.id} name={template.id} templateId={template.id} patch={samplePatch(template)} duration={template.duration} />);
}

function ScenesView() {
    return galleryScenes.map(({ title, scene }) => <Tiles key={title} name={title} templateId="custom-scene" patch={{ scene }} duration={sceneDuration} />);
}

function SampleView() {
    const template = motionCatalogue.find((entry) => entry.id === query.get("id"));
    const patch = JSON.parse(query.get("patch") ?? "{}") as Record<string, unknown>;
    return template && <Tiles name={template.id} templateId={template.id} patch={{ ...samplePatch(template), ...patch }} duration={template.duration} />;
}

const views = { templates: TemplatesView, scenes: ScenesView, sample: SampleView };

function RendererAgreementPage() {
    const View = views[(query.get("view") ?? "templates") as keyof typeof views] ?? TemplatesView;
    return (
        <main className="flex flex-col gap-4" style={{ padding: 0 }} data-ground={ground}>
            <View />
        </main>
    );
}

createRoot(document.getElementById("root")!).render(<RendererAgreementPage />);
