// The drawing of each catalogue template.

import { chapterOverview, signaturePrism, title } from './chapters.mjs';
import { barChart, donutChart, lineChart, signatureChart } from './charts.mjs';
import { motionMetrics, progressRing, revenueCounter, signatureOrbit, statCounter } from './counters.mjs';
import { TemplateFrame } from './frame.mjs';
import { checklist, comparisonCard, flowSteps, numberedPoints, signatureCause, signatureContrast, signatureRoadmap, timelineMilestones } from './infographics.mjs';
import { browserCard, evidenceCard, motionWipe, newsCard, signatureSource } from './material.mjs';
import { lowerThird, signatureNameplate, speakerCard } from './people.mjs';
import { quoteCard, signatureQuote } from './quotes.mjs';
import { chatBubbles, socialPost } from './social.mjs';
import { recapCta, signatureTakeaways } from './summaries.mjs';
import { emphasis, motionElastic, signatureCutout, signatureKinetic, typewriter } from './text_effects.mjs';

const DRAWINGS = {
    'motion-elastic': motionElastic,
    'signature-kinetic': signatureKinetic,
    'signature-cutout': signatureCutout,
    emphasis,
    typewriter,
    'signature-quote': signatureQuote,
    'quote-card': quoteCard,
    'signature-prism': signaturePrism,
    title,
    'chapter-overview': chapterOverview,
    'signature-nameplate': signatureNameplate,
    'lower-third': lowerThird,
    'speaker-card': speakerCard,
    'chat-bubbles': chatBubbles,
    'social-post': socialPost,
    'motion-wipe': motionWipe,
    'signature-source': signatureSource,
    'evidence-card': evidenceCard,
    'browser-card': browserCard,
    'news-card': newsCard,
    'motion-metrics': motionMetrics,
    'signature-orbit': signatureOrbit,
    'stat-counter': statCounter,
    'revenue-counter': revenueCounter,
    'progress-ring': progressRing,
    'signature-chart': signatureChart,
    'bar-chart': barChart,
    'line-chart': lineChart,
    'donut-chart': donutChart,
    'signature-contrast': signatureContrast,
    'signature-cause': signatureCause,
    'signature-roadmap': signatureRoadmap,
    'numbered-points': numberedPoints,
    checklist,
    'comparison-card': comparisonCard,
    'flow-steps': flowSteps,
    'timeline-milestones': timelineMilestones,
    'signature-takeaways': signatureTakeaways,
    'recap-cta': recapCta,
};

export const DESIGNED_TEMPLATES = Object.keys(DRAWINGS);

export function drawCatalogTemplate(settled, t) {
    const draw = DRAWINGS[settled.templateId];
    if (!draw) throw new Error(`no drawing for template ${settled.templateId}`);
    const frame = new TemplateFrame(settled, t);
    return frame.compose(draw(frame));
}
