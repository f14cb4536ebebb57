// The edit suggestion a turn answered, for the open project: its segments,
// its length, and the button that applies it at the revision it was made for.
import { useState } from "react";
import { translate } from "../../language/language";
import type { ProposalSegment } from "../../model/chat";
import type { Project } from "../../model/project";
import { timelineDuration } from "../../model/timeline";
import type { Proposal } from "../../store/app-store";
import { CloseButton } from "../../ui/close-button";

/** The proposal's segments: its timeline's clips when it has one, else its segments. */
export function proposalSegments(proposal: Proposal): ProposalSegment[] {
    if (proposal.timeline)
        return (proposal.timeline.clips ?? []).map((clip) => ({ id: clip.id, label: clip.label, start: clip.at, end: clip.at + clip.out - clip.in }));
    return (proposal.segments ?? []).map((segment) => ({ id: segment.id, label: segment.label, start: segment.start, end: segment.end }));
}

export function proposalSeconds(proposal: Proposal, segments: readonly ProposalSegment[]): number {
    const total = proposal.timeline ? timelineDuration(proposal.timeline) : segments.reduce((sum, segment) => sum + segment.end - segment.start, 0);
    return Math.round(total);
}

interface ProposalCardProps {
    proposal: Proposal;
    project: Project;
    conversationEmpty: boolean;
    busy: boolean;
    onApply: () => void;
    onDismiss: () => void;
}

export function ProposalCard({ proposal, project, conversationEmpty, busy, onApply, onDismiss }: ProposalCardProps) {
    const [open, setOpen] = useState(false);
    const segments = proposalSegments(proposal);
    const outdated = proposal.revision !== project.revision;
    return (
        <section className="proposal-card" aria-label={translate("剪辑建议 · 待应用")}>
            <header className="proposal-card__head">
                <h3>{translate("剪辑建议 · 待应用")}</h3>
                <CloseButton title="关闭建议" onClick={onDismiss} />
            </header>
            {conversationEmpty && proposal.summary && <p className="proposal-card__summary">{proposal.summary}</p>}
            <p className="proposal-card__facts">
                {segments.length} {translate("个片段")} · {translate("约")} {proposalSeconds(proposal, segments)} {translate("秒")}
            </p>
            <button type="button" className="link-button" aria-expanded={open} onClick={() => setOpen(!open)}>
                {translate("查看片段")}
            </button>
            {open && (
                <ol className="proposal-card__segments">
                    {segments.map((segment, index) => (
                        <li key={`${segment.id}-${index}`}>
                            <span className="proposal-card__label">
                                {index + 1}. {segment.label ?? ""}
                            </span>
                            <span className="proposal-card__range">
                                {segment.start.toFixed(1)}s–{segment.end.toFixed(1)}s
                            </span>
                        </li>
                    ))}
                </ol>
            )}
            <button type="button" className="primary proposal-card__apply" disabled={outdated || busy} onClick={onApply}>
                {outdated ? translate("项目已更新，请重新生成") : translate("应用到剪辑")}
            </button>
        </section>
    );
}
