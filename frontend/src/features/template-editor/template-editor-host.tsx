// Where the frame keeps the template editor: open while the store names a
// template or an asset of the current project, closed when that asset leaves.
import { useEffect } from "react";
import { useCommands } from "../../commands/commands-context";
import { isMotionGraphic } from "../../model/asset";
import { findTemplate } from "../../model/motion-catalogue";
import { templateParams } from "../../model/motion-params";
import { projectMedia } from "../../model/project";
import { changePanels, stopPlayback, timelineTime } from "../../store/app-store";
import { useBusyLabel, useCurrentProject, usePanels } from "../../store/selectors";
import { TemplateEditor } from "./template-editor";

export function TemplateEditorHost() {
    const commands = useCommands();
    const project = useCurrentProject();
    const busy = useBusyLabel() !== "";
    const { templateEditor: opened } = usePanels();
    const isOpen = opened !== undefined;
    useEffect(() => {
        if (isOpen) stopPlayback();
    }, [isOpen]);

    if (!project || !opened) return null;
    const asset = opened.assetId ? projectMedia(project).assets.find((candidate) => candidate.id === opened.assetId) : undefined;
    if (opened.assetId && !isMotionGraphic(asset)) return null;
    const stored = isMotionGraphic(asset) ? asset.graphic : undefined;
    const template = findTemplate(stored?.templateId ?? opened.templateId ?? "");
    if (!template.ok) return null;
    // Stored parameters that no longer pass start the editor from the template's own.
    const initial = [templateParams(template.value.id, stored?.params ?? {}), templateParams(template.value.id, {})].find((checked) => checked.ok);
    if (!initial?.ok) return null;

    const close = () => changePanels({ templateEditor: undefined });
    return (
        <TemplateEditor
            key={`${opened.assetId ?? ""}:${template.value.id}`}
            template={template.value}
            project={project}
            asset={asset}
            initialParams={initial.value}
            at={opened.at ?? timelineTime()}
            busy={busy}
            onClose={close}
            onSave={(request) => commands.saveGraphic(request)}
            onAgent={(text, attachment, label) => commands.sendToAgent(text, attachment, label)}
        />
    );
}
