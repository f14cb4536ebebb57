import { describe, expect, it } from "vitest";
import { designRegistry } from "../../src/features/motion/design-registry";
import { mergePatch } from "../../src/model/merge-patch";
import { contentKeys, findTemplate, motionCatalogue } from "../../src/model/motion-catalogue";
import { templateParams } from "../../src/model/motion-params";

const item = (label: string, value = 0) => ({ label, value });
const scene = { name: "场景", elements: [{ id: "box", type: "rect" }] };

describe("the motion-graphics catalogue", () => {
    it("lists the 39 templates in order, never the custom scene, each design slot keyed by a catalogue id", () => {
        const ids = motionCatalogue.map((template) => template.id);
        expect(ids).toHaveLength(39);
        expect([ids[0], ids[38]]).toEqual(["motion-elastic", "recap-cta"]);
        expect(ids).not.toContain("custom-scene");
        expect(Object.keys(designRegistry)).toEqual(ids);
    });

    it.each([
        ["motion-wipe", 2],
        ["signature-contrast", 2],
        ["motion-metrics", 3],
        ["speaker-card", 3],
        ["comparison-card", 4],
        ["recap-cta", 4],
        ["signature-takeaways", 4],
        ["flow-steps", 5],
        ["chat-bubbles", 5],
        ["checklist", 8],
        ["title", 8],
    ])("gives %s at most %i items", (id, maxItems) => {
        expect(motionCatalogue.find((template) => template.id === id)?.maxItems).toBe(maxItems);
    });

    it("finds a copy of an entry, the custom scene with its full motion defaults, and refuses an unknown id", () => {
        const first = findTemplate("title");
        if (first.ok) first.value.defaults.text = "changed";
        expect(findTemplate("title")).toMatchObject({ ok: true, value: { defaults: { text: "第一章" } } });
        expect(findTemplate("custom-scene")).toMatchObject({
            ok: true,
            value: {
                name: "自定义 MG 场景",
                category: "自定义动画",
                version: 1,
                duration: 7,
                fields: [],
                defaults: { motion: { entrance: "none", counterDuration: 1, stagger: 0 } },
            },
        });
        expect(findTemplate("Title")).toEqual({ ok: false, message: "未知动画模板" });
    });

    it("names the content keys in their order", () => {
        expect(contentKeys.slice(0, 4)).toEqual(["text", "subtitle", "value", "decimals"]);
        expect(contentKeys).toHaveLength(17);
        expect(contentKeys.at(-1)).toBe("motion");
    });
});

describe("templateParams", () => {
    it.each(motionCatalogue.map((template) => template.id))("completes %s from its own defaults", (id) => {
        expect(templateParams(id, {})).toMatchObject({ ok: true });
    });

    it("fills the record's defaults under the template's and keeps the template's motion values", () => {
        const title = templateParams("title", {});
        expect(title).toMatchObject({
            ok: true,
            value: { placement: "auto", fontScale: 1, radius: 16, theme: "tech", mode: "full", motion: { entrance: "slide", delay: 0.1 } },
        });
        expect(templateParams("motion-elastic", {})).toMatchObject({ ok: true, value: { motion: { easing: "snappy", stagger: 0.18, entrance: "slide" } } });
    });

    it.each([
        ["a null brings the record's default back", "revenue-counter", { prefix: null }, { prefix: "" }],
        ["a null inside motion does the same", "motion-elastic", { motion: { easing: null } }, { motion: { easing: "smooth", stagger: 0.18 } }],
        ["a nested member changes alone", "title", { motion: { stagger: 0.4 } }, { motion: { stagger: 0.4, delay: 0.1 } }],
        ["items replace the whole list", "checklist", { items: [{ label: "唯一" }] }, { items: [{ label: "唯一", detail: "", value: 0, checked: true }] }],
        ["the main text is trimmed", "title", { text: "  标题  " }, { text: "标题" }],
        ["both images", "motion-wipe", { imageAssetId: "a", secondImageAssetId: "b" }, { imageAssetId: "a" }],
        ["no image", "motion-wipe", {}, { imageAssetId: "", secondImageAssetId: "" }],
        ["a custom scene on a transparent ground is an overlay", "custom-scene", { scene, mode: "full" }, { mode: "overlay" }],
        ["a custom scene on a colour is full", "custom-scene", { scene: { ...scene, background: "#000000" } }, { mode: "full" }],
        ["progress-ring at the range's ends", "progress-ring", { value: 100, from: 0 }, { value: 100 }],
    ])("passes: %s", (_, id, patch, expected) => {
        expect(templateParams(id, patch)).toMatchObject({ ok: true, value: expected });
    });

    it.each([
        ["motion-wipe with one image", "motion-wipe", { imageAssetId: "a" }, "前后对比需要两张项目图片，或留空查看示意"],
        ["motion-wipe with only the second", "motion-wipe", { secondImageAssetId: "b" }, "前后对比需要两张项目图片，或留空查看示意"],
        ["motion-metrics with two items", "motion-metrics", { items: [item("a", 1), item("b", 2)] }, "多指标数据卡需要三个指标"],
        ["motion-metrics with four items", "motion-metrics", { items: [item("a"), item("b"), item("c"), item("d")] }, "多指标数据卡需要三个指标"],
        ["a list template without items", "numbered-points", { items: [] }, "请至少填写一个内容项目"],
        ["more items than the design holds", "speaker-card", { items: [item("a"), item("b"), item("c"), item("d")] }, "此模板最多支持 3 个项目"],
        ["a line chart of one item", "line-chart", { items: [item("a", 3)] }, "此模板需要至少两个项目"],
        ["a bar chart of zeros", "bar-chart", { items: [item("a"), item("b")] }, "图表需要至少一个非零数据"],
        ["progress-ring at 101", "progress-ring", { value: 101 }, "进度环数值需为 0–100"],
        ["progress-ring from −1", "progress-ring", { from: -1 }, "进度环数值需为 0–100"],
        ["a scene on a catalogue template", "title", { scene }, "场景定义只能用于自定义动画"],
        ["a custom scene without its scene", "custom-scene", {}, "自定义动画需要 scene 场景定义"],
        [
            "a scene that breaks a scene rule",
            "custom-scene",
            { scene: { ...scene, elements: [{ id: "a", type: "rect", start: 2, end: 2 }] } },
            "a 的结束时间须晚于开始时间",
        ],
        [
            "two overlays of one id",
            "title",
            {
                overlays: [
                    { id: "o", type: "text", x: 1, y: 1 },
                    { id: "o", type: "circle", x: 2, y: 2 },
                ],
            },
            "图层 ID 重复",
        ],
        ["an overlay ending at its start", "title", { overlays: [{ id: "o", type: "text", x: 1, y: 1, start: 3, end: 3 }] }, "图层结束时间需大于开始时间"],
        ["a reserved key at the top", "title", JSON.parse('{"__proto__": {"text": "x"}}'), "无效参数字段"],
        ["a reserved key inside motion", "title", { motion: JSON.parse('{"constructor": 1}') }, "无效参数字段"],
        ["an unknown template", "no-such-template", {}, "未知动画模板"],
    ])("fails: %s", (_, id, patch, message) => {
        expect(templateParams(id, patch)).toEqual({ ok: false, message });
    });

    it.each([
        ["an unknown member", { colour: "#ffffff" }, "colour"],
        ["an unknown member of an item", { items: [{ label: "a", extra: 1 }] }, "items[0]"],
        ["an accent that is not a colour", { accent: "red" }, "accent"],
        ["a main text of spaces", { text: "   " }, "text"],
        ["a font scale out of range", { fontScale: 2 }, "fontScale"],
        ["too many decimals", { decimals: 1.5 }, "decimals"],
        ["an unknown entrance", { motion: { entrance: "bounce" } }, "motion.entrance"],
    ])("refuses %s, naming the member", (_, patch, member) => {
        const result = templateParams("title", patch);
        expect(result.ok).toBe(false);
        if (!result.ok) expect(result.message.startsWith(member)).toBe(true);
    });

    it("refuses a custom scene whose completed parameters pass 256 KiB", () => {
        const long = "长".repeat(3000);
        const elements = Array.from({ length: 40 }, (_, index) => ({ id: `t${index}`, type: "text", text: long }));
        expect(templateParams("custom-scene", { scene: { ...scene, elements } })).toEqual({
            ok: false,
            message: "完整场景参数超过 256 KiB，请减少元素或关键帧",
        });
    });
});

describe("mergePatch", () => {
    it.each([
        ["objects merge member by member", { a: { b: 1, c: 2 } }, { a: { c: 3 } }, { a: { b: 1, c: 3 } }],
        ["arrays replace", { a: [1, 2] }, { a: [3] }, { a: [3] }],
        ["null removes", { a: 1, b: 2 }, { a: null }, { b: 2 }],
        ["a patch that is not an object replaces", { a: 1 }, [1], [1]],
        ["an object patch over a non-object starts empty", 5, { a: 1 }, { a: 1 }],
    ])("%s", (_, base, patch, expected) => {
        expect(mergePatch(base, patch)).toEqual({ ok: true, value: expected });
    });

    it.each(["__proto__", "constructor", "prototype"])("refuses %j at any depth and leaves the base as it was", (key) => {
        const base = { a: { b: 1 } };
        expect(mergePatch(base, JSON.parse(`{"a": {"${key}": {"polluted": true}}}`))).toEqual({ ok: false, message: "无效参数字段" });
        expect(base).toEqual({ a: { b: 1 } });
        expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    });
});
