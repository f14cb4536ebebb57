// A test page of every catalogue template's design, chosen by the address:
//   view=gallery&ids=a,b&shape=wide|tall&mode=overlay|full — each template at its first, middle and last frame;
//   view=checks&shape=…&mode=… — every template at its middle frame, on nothing (for pixel and text checks);
//   view=counts&shape=… — each template with items, from one item to its most, once all have entered;
//   view=themes&id=… — one design in its three themes with two accents each.
import { createRoot } from "react-dom/client";
import { renderComposition } from "../../src/features/motion/composition";
import { useInterfaceLocale } from "../../src/language/language";
import { motionCatalogue, type MotionTemplate } from "../../src/model/motion-catalogue";
import { templateParams, type MotionParams } from "../../src/model/motion-params";
import { motionSampleItems } from "../../src/model/motion-samples";

const fps = 30;
const query = new URLSearchParams(location.search);
const tall = query.get("shape") === "tall";
const [canvasWidth, canvasHeight] = tall ? [1080, 1920] : [1920, 1080];
const mode = query.get("mode") === "full" ? "full" : "overlay";
// Test pages carry only the page's own style sheets, so the gallery lays itself out.
const checker = "repeating-conic-gradient(#8a8a8a 0 25%, #6a6a6a 0 50%) 0 0 / 16px 16px";
const label = { width: 150, flexShrink: 0, margin: 0, fontSize: 13, lineHeight: "18px" } as const;

function checkedParams(templateId: string, patch: unknown): MotionParams | undefined {
    const result = templateParams(templateId, patch);
    return result.ok ? result.value : undefined;
}

function frames(template: MotionTemplate): Record<string, number> {
    const count = Math.round(template.duration * fps);
    return { first: 0, middle: Math.floor(count / 2), last: count - 1 };
}

/** The last frame before the picture starts fading out: everything has entered by then. */
function settledFrame(template: MotionTemplate, params: MotionParams): number {
    return Math.floor((template.duration - params.motion.exitDuration) * fps) - 1;
}

interface TileProps {
    template: MotionTemplate;
    params: MotionParams;
    frame: number;
    width: number;
    background?: string;
    attributes?: Record<string, string | number>;
}

function Tile({ template, params, frame, width, background, attributes }: TileProps) {
    const height = Math.round((width * canvasHeight) / canvasWidth);
    return (
        <div data-tile={template.id} {...attributes} style={{ width, height, background, flexShrink: 0 }}>
            {renderComposition(template.id, params, frame, fps, width, height, template.duration)}
        </div>
    );
}

function GalleryView() {
    const ids = (query.get("ids") ?? "").split(",");
    const width = tall ? 260 : 400;
    return (
        <>
            {motionCatalogue
                .filter((template) => ids.includes(template.id))
                .map((template) => {
                    const params = checkedParams(template.id, { mode });
                    return (
                        <section key={template.id} className="flex items-center gap-3" data-row={template.id}>
                            <h2 className="text-secondary" style={label}>
                                {template.id}
                                <br />
                                {template.name} · {template.effect}
                            </h2>
                            {params &&
                                Object.entries(frames(template)).map(([name, frame]) => (
                                    <figure key={name} className="flex flex-col gap-1" style={{ margin: 0 }}>
                                        <Tile template={template} params={params} frame={frame} width={width} background={checker} />
                                        <figcaption className="text-xs text-secondary">
                                            {name} · {frame}
                                        </figcaption>
                                    </figure>
                                ))}
                        </section>
                    );
                })}
        </>
    );
}

function ChecksView() {
    return (
        <div className="flex flex-wrap gap-4">
            {motionCatalogue.map((template) => {
                const params = checkedParams(template.id, { mode });
                return params && <Tile key={template.id} template={template} params={params} frame={frames(template).middle} width={tall ? 135 : 240} />;
            })}
        </div>
    );
}

function CountsView() {
    return (
        <div className="flex flex-wrap gap-2">
            {motionCatalogue
                .filter((template) => template.fields.includes("items"))
                .flatMap((template) =>
                    motionSampleItems[template.id].map((_, index) => {
                        const count = index + 1;
                        // Counts a template refuses (too few for its design) are not drawn at all.
                        const params = checkedParams(template.id, { items: motionSampleItems[template.id].slice(0, count) });
                        return (
                            params && (
                                <Tile
                                    key={`${template.id}-${count}`}
                                    template={template}
                                    params={params}
                                    frame={settledFrame(template, params)}
                                    width={tall ? 90 : 160}
                                    attributes={{ "data-count": count, "data-most": template.maxItems }}
                                />
                            )
                        );
                    }),
                )}
        </div>
    );
}

const themes = ["editorial", "studio", "tech"] as const;
const accents = ["#b8f26a", "#ff8a5b"];

function ThemesView() {
    const template = motionCatalogue.find((entry) => entry.id === query.get("id")) ?? motionCatalogue[0];
    return (
        <div className="flex flex-col gap-3">
            {themes.map((theme) => (
                <section key={theme} className="flex items-center gap-3" data-row={theme}>
                    <h2 className="text-secondary" style={label}>
                        {template.id} · {theme}
                    </h2>
                    {accents.map((accent) => {
                        const params = checkedParams(template.id, { theme, accent, mode: "full" });
                        return params && <Tile key={accent} template={template} params={params} frame={frames(template).middle} width={480} />;
                    })}
                </section>
            ))}
        </div>
    );
}

const views = { gallery: GalleryView, checks: ChecksView, counts: CountsView, themes: ThemesView };

function TemplateGalleryPage() {
    const locale = useInterfaceLocale();
    const View = views[(query.get("view") ?? "gallery") as keyof typeof views] ?? GalleryView;
    return (
        <main className="flex flex-col gap-4" style={{ padding: 16 }} data-locale={locale}>
            <View />
        </main>
    );
}

createRoot(document.getElementById("root")!).render(<TemplateGalleryPage />);
