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
import { AgendaDesign } from "./designs/agenda";
import { ChatBubblesDesign } from "./designs/chat-bubbles";
import { ChecklistDesign } from "./designs/checklist";
import { ComparisonCardDesign } from "./designs/comparison-card";
import { CounterDialDesign } from "./designs/counter-dial";
import { DonutChartDesign } from "./designs/donut-chart";
import { EvidenceDesign } from "./designs/evidence";
import { HeadlineDesign } from "./designs/headline";
import { KeyPhraseDesign } from "./designs/key-phrase";
import { LowerThirdDesign } from "./designs/lower-third";
import { NumberedPointsDesign } from "./designs/numbered-points";
import { QuoteDesign as QuoteCardDesign } from "./designs/quote";
import { SpeakerCardDesign } from "./designs/speaker-card";
import { StatCounterDesign } from "./designs/stat-counter";
import { StepsDesign } from "./designs/steps";
import { ValueChartDesign } from "./designs/value-chart";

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
    "lower-third": LowerThirdDesign,
    "speaker-card": SpeakerCardDesign,
    emphasis: KeyPhraseDesign,
    typewriter: KeyPhraseDesign,
    "quote-card": QuoteCardDesign,
    title: HeadlineDesign,
    "chapter-overview": AgendaDesign,
    "numbered-points": NumberedPointsDesign,
    checklist: ChecklistDesign,
    "comparison-card": ComparisonCardDesign,
    "flow-steps": StepsDesign,
    "timeline-milestones": StepsDesign,
    "stat-counter": StatCounterDesign,
    "revenue-counter": CounterDialDesign,
    "progress-ring": CounterDialDesign,
    "bar-chart": ValueChartDesign,
    "line-chart": ValueChartDesign,
    "donut-chart": DonutChartDesign,
    "evidence-card": EvidenceDesign,
    "browser-card": EvidenceDesign,
    "news-card": HeadlineDesign,
    "chat-bubbles": ChatBubblesDesign,
    "social-post": QuoteCardDesign,
    "recap-cta": AgendaDesign,
} satisfies Record<string, Design>;

export type CatalogueTemplateId = keyof typeof designRegistry;

export function designOf(templateId: string): Design | undefined {
    return Object.hasOwn(designRegistry, templateId) ? designRegistry[templateId as CatalogueTemplateId] : undefined;
}
