// A test page of the family designs (contemporary, explainer, signature):
// each template in 16:9 and 9:16, over video and covering it, at a moment
// chosen by the address (?at=start|middle|end, ?ids=a,b to show fewer,
// ?items=most for every template's largest number of sample items).
import { createRoot } from "react-dom/client";
import { renderComposition } from "../../src/features/motion/composition";
import { useInterfaceLocale } from "../../src/language/language";
import { motionCatalogue, templateFamily } from "../../src/model/motion-catalogue";
import { templateParams } from "../../src/model/motion-params";
import { motionSampleItems } from "../../src/model/motion-samples";

const fps = 30;
const query = new URLSearchParams(location.search);
const chosen = query.get("ids")?.split(",");
const at = query.get("at") ?? "middle";
const patch: unknown = JSON.parse(query.get("patch") ?? "{}");
const templates = motionCatalogue.filter((entry) => templateFamily(entry.id) !== "generic" && (!chosen || chosen.includes(entry.id)));
const tiles = [
    { name: "wide", width: 480, height: 270 },
    { name: "tall", width: 180, height: 320 },
] as const;
const checker = "repeating-conic-gradient(#3a3a3a 0 25%, #2c2c2c 0 50%) 0 0 / 16px 16px";

function momentOf(duration: number): number {
    if (at === "start") return Math.round(0.45 * fps);
    if (at === "end") return Math.round((duration - 0.05) * fps) - 1;
    if (at === "settled") return Math.round((duration - 1) * fps);
    return Math.round((duration / 2) * fps);
}

function paramsOf(templateId: string, mode: string) {
    const items = query.get("items") === "most" && motionSampleItems[templateId].length > 0 ? { items: motionSampleItems[templateId] } : {};
    const result = templateParams(templateId, { ...(patch as object), ...items, mode });
    if (!result.ok) throw new Error(`${templateId}: ${result.message}`);
    return result.value;
}

function FamiliesPage() {
    const locale = useInterfaceLocale();
    return (
        <main style={{ padding: 16, display: "flex", flexDirection: "column", gap: 12 }} data-locale={locale}>
            {templates.map((template) => (
                <section key={template.id} data-row={template.id} style={{ display: "flex", gap: 8, alignItems: "flex-start" }}>
                    <h2 style={{ width: 110, flexShrink: 0, margin: 0, fontSize: 12, color: "#ccc" }}>
                        {template.id}
                        <br />
                        {template.name}
                    </h2>
                    {tiles.flatMap((tile) =>
                        (["overlay", "full"] as const).map((mode) => (
                            <div
                                key={`${tile.name}-${mode}`}
                                data-tile={`${tile.name}-${mode}`}
                                style={{ width: tile.width, height: tile.height, background: checker }}
                            >
                                {renderComposition(
                                    template.id,
                                    paramsOf(template.id, mode),
                                    momentOf(template.duration),
                                    fps,
                                    tile.width,
                                    tile.height,
                                    template.duration,
                                )}
                            </div>
                        )),
                    )}
                </section>
            ))}
        </main>
    );
}

createRoot(document.getElementById("root")!).render(<FamiliesPage />);
