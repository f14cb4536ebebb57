import { describe, expect, it } from "vitest";
import { motionCatalogue } from "../../src/model/motion-catalogue";
import { templateParams } from "../../src/model/motion-params";
import { motionSampleItems } from "../../src/model/motion-samples";

describe("sample items of the templates", () => {
    it.each(motionCatalogue.filter((template) => template.fields.includes("items")).map((template) => [template.id, template] as const))(
        "%s: its most items, distinct, beginning with the catalogue's own, and accepted as parameters",
        (_, template) => {
            const items = motionSampleItems[template.id];
            expect(items).toHaveLength(template.maxItems);
            expect(new Set(items.map((item) => `${item.label} ${item.detail}`)).size).toBe(items.length);
            const own = template.defaults.items as { label: string }[];
            expect(items.slice(0, own.length).map((item) => item.label)).toEqual(own.map((item) => item.label));
            expect(templateParams(template.id, { items }).ok).toBe(true);
        },
    );

    it("gives templates without items none", () => {
        for (const template of motionCatalogue.filter((entry) => !entry.fields.includes("items"))) expect(motionSampleItems[template.id]).toEqual([]);
    });
});
