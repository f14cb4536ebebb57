// Sample content of each template, up to its largest number of items: the
// catalogue's defaults carry the first items; the rest show what a fuller
// instance looks like (previews of item counts, the gallery of designs).
// Numbers of the data templates are samples to be replaced.
import { motionCatalogue, type MotionTemplate } from "./motion-catalogue";
import type { MotionItem } from "./motion-params";

type SampleItem = Partial<MotionItem> & { label: string };

/** Per template id: items beyond the catalogue defaults' own, in the order they are added. */
const extraItems: Record<string, readonly SampleItem[]> = {
    "signature-chart": [
        { label: "六月", value: 80 },
        { label: "七月", value: 76 },
        { label: "八月", value: 91 },
    ],
    "signature-cause": [{ label: "口碑扩散", detail: "新用户持续增长" }],
    "signature-roadmap": [{ label: "发布复盘", detail: "根据数据调整" }],
    "signature-takeaways": [{ label: "坚持复盘", detail: "每周回看一次" }],
    "speaker-card": [{ label: "从业年限", detail: "十二年" }],
    "numbered-points": [
        { label: "及时反馈", detail: "让问题尽早暴露" },
        { label: "记录经验", detail: "把做法写成清单" },
        { label: "分享成果", detail: "让团队一起受益" },
        { label: "保持节奏", detail: "稳定胜过冲刺" },
        { label: "留出余量", detail: "给意外预备时间" },
    ],
    checklist: [
        { label: "添加封面", checked: true },
        { label: "填写简介", checked: false },
        { label: "设置标签", checked: false },
        { label: "定时发布", checked: false },
    ],
    "chapter-overview": [{ label: "案例拆解" }, { label: "常见误区" }, { label: "工具推荐" }, { label: "课后练习" }, { label: "下期预告" }],
    "recap-cta": [{ label: "留言提问" }],
    "comparison-card": [
        { label: "方案 C", detail: "上手最快", value: 74 },
        { label: "方案 D", detail: "维护最省", value: 55 },
    ],
    "flow-steps": [{ label: "复盘", detail: "总结数据反馈" }],
    "timeline-milestones": [
        { label: "2024", detail: "开放合作平台" },
        { label: "2025", detail: "进入海外市场" },
    ],
    "bar-chart": [
        { label: "东北", value: 150 },
        { label: "西南", value: 260 },
        { label: "华中", value: 290 },
        { label: "海外", value: 120 },
    ],
    "line-chart": [
        { label: "周六", value: 310 },
        { label: "周日", value: 280 },
        { label: "下周一", value: 330 },
    ],
    "donut-chart": [
        { label: "音频", value: 8 },
        { label: "短评", value: 6 },
        { label: "问答", value: 5 },
        { label: "活动", value: 4 },
    ],
    "chat-bubbles": [
        { label: "小王", detail: "记得提前测试一下。" },
        { label: "小李", detail: "收到，今晚就试。" },
    ],
};

function completeItem(item: SampleItem): MotionItem {
    return { detail: "", value: 0, checked: true, ...item };
}

function defaultItems(template: MotionTemplate): SampleItem[] {
    const items = template.defaults.items;
    return Array.isArray(items) ? (items as SampleItem[]) : [];
}

/** The template's sample items, `maxItems` of them when it holds items (numbered copies fill what no entry names). */
export function sampleItems(template: MotionTemplate): MotionItem[] {
    if (!template.fields.includes("items")) return [];
    const items = [...defaultItems(template), ...(extraItems[template.id] ?? [])].slice(0, template.maxItems);
    const base = items.length > 0 ? items : [{ label: "示例项目" }];
    for (let index = items.length; index < template.maxItems; index += 1) {
        const model = base[index % base.length];
        items.push({ ...model, label: `${model.label} ${index + 1}` });
    }
    return items.map(completeItem);
}

/** Every template's sample items by id. */
export const motionSampleItems: Readonly<Record<string, MotionItem[]>> = Object.fromEntries(
    motionCatalogue.map((template) => [template.id, sampleItems(template)]),
);
