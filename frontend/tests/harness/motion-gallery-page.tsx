// A test page of the motion-graphics renderer: each gallery scene at three
// moments, a few templates in their plain designs, and an id without a design.
import { createRoot } from "react-dom/client";
import { renderComposition } from "../../src/features/motion/composition";
import { useInterfaceLocale } from "../../src/language/language";
import { templateParams } from "../../src/model/motion-params";
import { galleryImages, galleryScenes } from "./motion-gallery-scenes";

const moments = [0.5, 1.5, 3];
const fps = 30;
const tile = { width: 352, height: 198 };
// Test pages carry only the page's own style sheets, so the gallery lays itself out.
const label = { width: 140, flexShrink: 0, margin: 0 };

function paramsOf(templateId: string, patch: unknown) {
    const result = templateParams(templateId, patch);
    if (!result.ok) throw new Error(`${templateId}: ${result.message}`);
    return result.value;
}

function Row({ title, templateId, patch, duration }: { title: string; templateId: string; patch: unknown; duration: number }) {
    const params = paramsOf(templateId, patch);
    return (
        <section className="flex items-center gap-3" data-row={title}>
            <h2 className="text-sm text-secondary" style={label}>
                {title}
            </h2>
            {moments.map((t) => (
                <figure key={t} className="flex flex-col gap-1" data-moment={t}>
                    <div
                        className="border border-line"
                        style={{ ...tile, background: "repeating-conic-gradient(#2a2a2a 0 25%, #202020 0 50%) 0 0 / 16px 16px" }}
                    >
                        {renderComposition(templateId, params, Math.round(t * fps), fps, tile.width, tile.height, duration, undefined, galleryImages)}
                    </div>
                    <figcaption className="text-xs text-secondary">{t} s</figcaption>
                </figure>
            ))}
        </section>
    );
}

function MotionGalleryPage() {
    const locale = useInterfaceLocale();
    return (
        <main className="flex flex-col gap-4" style={{ padding: 24 }} data-locale={locale}>
            {galleryScenes.map(({ title, scene }) => (
                <Row key={title} title={title} templateId="custom-scene" patch={{ scene }} duration={4} />
            ))}
            <Row title="bar-chart" templateId="bar-chart" patch={{ mode: "full" }} duration={7} />
            <Row
                title="signature-takeaways"
                templateId="signature-takeaways"
                patch={{ overlays: [{ id: "badge", type: "badge", text: "重点", x: 70, y: 12, width: 14, start: 1 }] }}
                duration={7}
            />
            <section className="flex items-center gap-3" data-row="unavailable">
                <h2 className="text-sm text-secondary" style={label}>
                    unavailable
                </h2>
                <div style={{ ...tile, border: "1px solid var(--vt-line)" }}>
                    {renderComposition("no-such-template", paramsOf("title", {}), 0, fps, tile.width, tile.height, 5)}
                </div>
            </section>
        </main>
    );
}

createRoot(document.getElementById("root")!).render(<MotionGalleryPage />);
