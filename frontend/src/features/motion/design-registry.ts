// The design of each catalogue template, by template id, in catalogue
// order. A template whose own design is not drawn yet shows the plain design
// of the generic frame; an id without an entry draws "模板不可用".
import type { ComponentType } from "react";
import type { DesignFrame } from "./design-frame";
import { PlainDesign } from "./plain-design";

export type Design = ComponentType<{ frame: DesignFrame }>;

/** One slot per template (a unit test holds the keys equal to the catalogue's ids). */
export const designRegistry = {
    "motion-elastic": PlainDesign,
    "motion-wipe": PlainDesign,
    "motion-metrics": PlainDesign,
    "signature-kinetic": PlainDesign,
    "signature-cutout": PlainDesign,
    "signature-orbit": PlainDesign,
    "signature-quote": PlainDesign,
    "signature-chart": PlainDesign,
    "signature-prism": PlainDesign,
    "signature-nameplate": PlainDesign,
    "signature-contrast": PlainDesign,
    "signature-cause": PlainDesign,
    "signature-roadmap": PlainDesign,
    "signature-source": PlainDesign,
    "signature-takeaways": PlainDesign,
    "lower-third": PlainDesign,
    "speaker-card": PlainDesign,
    emphasis: PlainDesign,
    typewriter: PlainDesign,
    "quote-card": PlainDesign,
    title: PlainDesign,
    "chapter-overview": PlainDesign,
    "numbered-points": PlainDesign,
    checklist: PlainDesign,
    "comparison-card": PlainDesign,
    "flow-steps": PlainDesign,
    "timeline-milestones": PlainDesign,
    "stat-counter": PlainDesign,
    "revenue-counter": PlainDesign,
    "progress-ring": PlainDesign,
    "bar-chart": PlainDesign,
    "line-chart": PlainDesign,
    "donut-chart": PlainDesign,
    "evidence-card": PlainDesign,
    "browser-card": PlainDesign,
    "news-card": PlainDesign,
    "chat-bubbles": PlainDesign,
    "social-post": PlainDesign,
    "recap-cta": PlainDesign,
} satisfies Record<string, Design>;

export type CatalogueTemplateId = keyof typeof designRegistry;

export function designOf(templateId: string): Design | undefined {
    return Object.hasOwn(designRegistry, templateId) ? designRegistry[templateId as CatalogueTemplateId] : undefined;
}
