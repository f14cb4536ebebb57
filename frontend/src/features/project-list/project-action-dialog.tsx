import { useState } from "react";
import { useCommands } from "../../commands/commands-context";
import { stripInvokeError } from "../../failures/failure-text";
import { translate, translateMessage } from "../../language/language";
import type { Project } from "../../model/project";
import { FormDialog } from "../../ui/form-dialog";

/** What the dialog does: a new project, or a rename or delete of `project`. */
export type ProjectAction = { kind: "create" } | { kind: "rename"; project: Project } | { kind: "delete"; project: Project };

const titles = { create: "新建项目", rename: "重命名项目", delete: "删除项目" } as const;

/** The project list's dialog for one action; failures stay in it, and it cannot be closed while saving. */
export function ProjectActionDialog({ action, onClose }: { action: ProjectAction; onClose: () => void }) {
    const { projects } = useCommands();
    const [name, setName] = useState(action.kind === "create" ? translate("未命名项目") : action.project.name);
    const deleting = action.kind === "delete";

    const save = async () => {
        if (action.kind === "create") await projects.create(name);
        else if (action.kind === "rename") await projects.rename(action.project, name);
        else await projects.remove(action.project);
    };

    return (
        <FormDialog
            title={translate(titles[action.kind])}
            className="project-action"
            submitLabel={translate(deleting ? "删除项目" : "保存项目")}
            savingLabel={translate("正在保存…")}
            cancelLabel={translate("取消")}
            canSubmit={deleting || name.trim() !== ""}
            save={save}
            failureText={(error) => translateMessage(stripInvokeError(error))}
            onClose={onClose}
        >
            {action.kind === "delete" ? (
                <p className="project-action__text">
                    {translate("删除「{0}」？项目将从列表移除，无法在界面撤销。原始素材和已导出的视频保留。", { 0: action.project.name })}
                </p>
            ) : (
                <label className="field">
                    <span className="field__label">{translate("项目名称")}</span>
                    <input value={name} maxLength={120} onChange={(event) => setName(event.target.value)} />
                </label>
            )}
        </FormDialog>
    );
}
