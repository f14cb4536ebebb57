/** @vitest-environment jsdom */
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { renderComposition } from "../../src/features/motion/composition";
import { motionCatalogue, templateFamily, type MotionTemplate } from "../../src/model/motion-catalogue";
import { templateParams, type MotionItem } from "../../src/model/motion-params";
import { motionSampleItems } from "../../src/model/motion-samples";

afterEach(cleanup);

const families = motionCatalogue.filter((template) => templateFamily(template.id) !== "generic");
const withItems = families.filter((template) => template.fields.includes("items"));

function draw(template: MotionTemplate, patch: Record<string, unknown>, { width = 1920, height = 1080, at = template.duration / 2 } = {}) {
    const result = templateParams(template.id, patch);
    if (!result.ok) throw new Error(`${template.id}: ${result.message}`);
    return render(renderComposition(template.id, result.value, Math.round(at * 30), 30, width, height, template.duration)).container;
}

/** The template's first `count` sample items. */
const itemsFor = (template: MotionTemplate, count: number): MotionItem[] => motionSampleItems[template.id].slice(0, count);

/** Where a line of text starts and ends across, counting characters as the designs wrap them. */
function extentOf(text: Element, x: number): [number, number] {
    const size = Number(text.closest("[font-size]")?.getAttribute("font-size") ?? text.getAttribute("font-size"));
    const anchor = text.closest("[text-anchor]")?.getAttribute("text-anchor") ?? "start";
    const width = [...(text.textContent ?? "")].reduce((sum, c) => sum + ((c.codePointAt(0) ?? 0) < 256 ? 0.57 : 1), 0) * size;
    const left = anchor === "middle" ? x - width / 2 : anchor === "end" ? x - width : x;
    return [left, left + width];
}

describe("the family designs", () => {
    it("are the fifteen templates of the three families", () => {
        expect(families).toHaveLength(15);
    });

    it.each(families.map((template) => [template.id, template] as const))("give %s its own design", (id, template) => {
        expect(draw(template, {}).querySelector("[data-design]")?.getAttribute("data-design")).toBe(id);
    });

    const counts = withItems.flatMap((template) =>
        Array.from({ length: template.maxItems }, (_, i) => [template.id, i + 1, template] as const).filter(
            // Some templates need a minimum of items: metrics exactly three, the paired ones two.
            ([id, count]) =>
                id === "motion-metrics"
                    ? count === 3
                    : !["signature-contrast", "signature-cause", "signature-roadmap", "signature-chart"].includes(id) || count >= 2,
        ),
    );
    it.each(counts)("draw as many items of %s as they are given (%i)", (_, count, template) => {
        for (const [width, height] of [
            [1920, 1080],
            [1080, 1920],
        ]) {
            const picture = draw(template, { items: itemsFor(template, count) }, { width, height, at: template.duration - 1 });
            expect(picture.querySelectorAll("[data-item]")).toHaveLength(count);
            cleanup();
        }
    });

    it.each(families.map((template) => [template.id, template] as const))("lay %s out for tall pictures on their own", (_, template) => {
        expect(draw(template, {}).querySelector("[data-design]")?.getAttribute("data-layout")).toBe("wide");
        cleanup();
        expect(draw(template, {}, { width: 1080, height: 1920 }).querySelector("[data-design]")?.getAttribute("data-layout")).toBe("tall");
    });

    it.each(families.flatMap((template) => (["overlay", "full"] as const).map((mode) => [template.id, mode, template] as const)))(
        "keep the text of %s (%s) inside the picture, at the largest font scale too",
        (_, mode, template) => {
            for (const [width, height] of [
                [1920, 1080],
                [1080, 1920],
            ]) {
                const H = (1200 * height) / width;
                const picture = draw(template, {
                    mode,
                    fontScale: 1.4,
                    placement: "right",
                    subtitle: "一段很长的辅助文字".repeat(6),
                    items: template.fields.includes("items") ? itemsFor(template, template.maxItems) : undefined,
                });
                for (const text of picture.querySelectorAll("text")) {
                    const [x, y] = [Number(text.getAttribute("x")), Number(text.getAttribute("y"))];
                    const [left, right] = extentOf(text, x);
                    expect(left, text.textContent ?? "").toBeGreaterThanOrEqual(0);
                    // The right placement moves the design 45 units further.
                    expect(right + 45, text.textContent ?? "").toBeLessThanOrEqual(1200);
                    expect(y, text.textContent ?? "").toBeGreaterThan(0);
                    expect(y, text.textContent ?? "").toBeLessThanOrEqual(H);
                }
                cleanup();
            }
        },
    );
});
