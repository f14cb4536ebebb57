import { projectMedia } from "../../model/project";
import { changePanels } from "../../store/app-store";
import { useCurrentProject, usePanels } from "../../store/selectors";
import { AssetDetailsDialog } from "./asset-details-dialog";
import { AssetRenameDialog } from "./asset-rename-dialog";
import "./asset-dialog.css";

/** The open asset dialog, while its asset is in the current project. */
export function AssetDialog() {
    const project = useCurrentProject();
    const { assetDialog } = usePanels();
    if (!project || !assetDialog) return null;
    const { assets, timeline } = projectMedia(project);
    const asset = assets.find((candidate) => candidate.id === assetDialog.assetId);
    if (!asset) return null;
    const close = () => changePanels({ assetDialog: undefined });
    if (assetDialog.mode === "rename") return <AssetRenameDialog key={asset.id} project={project} asset={asset} onClose={close} />;
    return <AssetDetailsDialog asset={asset} timeline={timeline} onClose={close} />;
}
