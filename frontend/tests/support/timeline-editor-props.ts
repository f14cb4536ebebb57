// The timeline editor's props as its component tests start from: project
// "p1" at revision 3, nothing selected, the playhead at 0, every callback a
// mock (changes and waveforms succeed).
import { vi } from "vitest";
import type { TimelineEditorProps } from "../../src/features/timeline/timeline-editor-props";
import type { Timeline } from "../../src/model/timeline";
import { assets } from "../unit/timeline/timeline-fixtures";

export function timelineEditorProps(shown: Timeline) {
    return {
        projectId: "p1",
        revision: 3,
        timeline: shown,
        assets,
        time: 0,
        busy: false,
        selectedClipId: "",
        selectedClipIds: [] as string[],
        showCaptions: true,
        canUndo: false,
        onActivate: vi.fn(),
        onSelect: vi.fn(),
        onToggleSelect: vi.fn(),
        onSelectMany: vi.fn(),
        onSeek: vi.fn(),
        onPlayAt: vi.fn(),
        onExportRange: vi.fn(),
        onChange: vi.fn(() => Promise.resolve(true)),
        onUndo: vi.fn(),
        onEditGraphic: vi.fn(),
        onToggleCaptions: vi.fn(),
        onTogglePlayback: vi.fn(),
        onPrepareWaveform: vi.fn(() => Promise.resolve(true)),
    } satisfies TimelineEditorProps;
}
