// The design of each catalogue template, by template id, in catalogue
// order. A template whose own design is not drawn yet shows the plain design
// of the generic frame; an id without an entry draws "模板不可用".
import type { ComponentType } from "react";
import type { DesignFrame } from "./design-frame";
import { ElasticDesign } from "./designs/elastic-design";
import { MetricsDesign } from "./designs/metrics-design";
import { WipeDesign } from "./designs/wipe-design";
import { KineticDesign } from "./designs/kinetic-design";
import { CutoutDesign } from "./designs/cutout-design";
import { OrbitDesign } from "./designs/orbit-design";
import { QuoteDesign } from "./designs/quote-design";
import { ChartDesign } from "./designs/chart-design";
import { PrismDesign } from "./designs/prism-design";
import { NameplateDesign } from "./designs/nameplate-design";
import { ContrastDesign } from "./designs/contrast-design";
import { CauseDesign } from "./designs/cause-design";
import { RoadmapDesign } from "./designs/roadmap-design";
import { SourceDesign } from "./designs/source-design";
import { TakeawaysDesign } from "./designs/takeaways-design";
import { PlainDesign } from "./plain-design";

export type Design = ComponentType<{ frame: DesignFrame }>;

/** One slot per template (a unit test holds the keys equal to the catalogue's ids). */
export const designRegistry = {
    "motion-elastic": ElasticDesign,
    "motion-wipe": WipeDesign,
    "motion-metrics": MetricsDesign,
    "signature-kinetic": KineticDesign,
    "signature-cutout": CutoutDesign,
    "signature-orbit": OrbitDesign,
    "signature-quote": QuoteDesign,
    "signature-chart": ChartDesign,
    "signature-prism": PrismDesign,
    "signature-nameplate": NameplateDesign,
    "signature-contrast": ContrastDesign,
    "signature-cause": CauseDesign,
    "signature-roadmap": RoadmapDesign,
    "signature-source": SourceDesign,
    "signature-takeaways": TakeawaysDesign,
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
