import { useState } from "react";
import { useCommands } from "../../commands/commands-context";
import { stripInvokeError } from "../../failures/failure-text";
import { translate, translateMessage } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { Project } from "../../model/project";
import { FormDialog } from "../../ui/form-dialog";

/** Renames an asset as the bin shows it, against the project's revision when the dialog opened. */
export function AssetRenameDialog({ project, asset, onClose }: { project: Project; asset: Asset; onClose: () => void }) {
    const { media } = useCommands();
    const [revision] = useState(project.revision);
    const [name, setName] = useState(asset.name ?? "");
    const trimmed = name.trim();

    return (
        <FormDialog
            title={translate("重命名素材")}
            submitLabel={translate("保存名称")}
            savingLabel={translate("正在保存…")}
            cancelLabel={translate("取消")}
            canSubmit={trimmed !== "" && trimmed !== asset.name}
            save={async () => void (await media.renameAsset(project.id, revision, asset.id, trimmed))}
            failureText={(error) => translateMessage(stripInvokeError(error))}
            onClose={onClose}
        >
            <label className="field">
                <span className="field__label">{translate("素材名称")}</span>
                <input value={name} maxLength={120} onChange={(event) => setName(event.target.value)} />
            </label>
            <p className="field__note">{translate("只修改素材库中的显示名称，原始文件名不变。")}</p>
        </FormDialog>
    );
}
