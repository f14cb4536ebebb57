import { useState, type FormEvent } from "react";
import { useCommands } from "../../commands/commands-context";
import { stripInvokeError } from "../../commands/failures";
import { translate, translateMessage } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { Project } from "../../model/project";
import { Dialog } from "../../ui/dialog";

/** Renames an asset as the bin shows it, against the project's revision when the dialog opened. */
export function AssetRenameDialog({ project, asset, onClose }: { project: Project; asset: Asset; onClose: () => void }) {
    const { media } = useCommands();
    const [revision] = useState(project.revision);
    const [name, setName] = useState(asset.name ?? "");
    const [saving, setSaving] = useState(false);
    const [failure, setFailure] = useState("");
    const trimmed = name.trim();

    const submit = async (event: FormEvent) => {
        event.preventDefault();
        setSaving(true);
        setFailure("");
        try {
            await media.renameAsset(project.id, revision, asset.id, trimmed);
            onClose();
        } catch (error) {
            setFailure(translateMessage(stripInvokeError(error)));
            setSaving(false);
        }
    };

    const title = translate("重命名素材");
    return (
        <Dialog title={title} size="small" onClose={onClose} canClose={() => !saving}>
            <form onSubmit={(event) => void submit(event)}>
                <label className="field">
                    <span className="field__label">{translate("素材名称")}</span>
                    <input value={name} maxLength={120} onChange={(event) => setName(event.target.value)} />
                </label>
                <p className="field__note">{translate("只修改素材库中的显示名称，原始文件名不变。")}</p>
                {failure && (
                    <p className="form-error" role="alert">
                        {failure}
                    </p>
                )}
                <div className="dialog-actions">
                    <button type="button" disabled={saving} onClick={onClose}>
                        {translate("取消")}
                    </button>
                    <button type="submit" className="primary" disabled={saving || trimmed === "" || trimmed === asset.name}>
                        {saving ? translate("正在保存…") : translate("保存名称")}
                    </button>
                </div>
            </form>
        </Dialog>
    );
}
