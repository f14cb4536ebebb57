// Asking before a track goes with its clips.
import { translate } from "../../language/language";
import { Dialog } from "../../ui/dialog";

interface DeleteTrackDialogProps {
    name: string;
    clipCount: number;
    onCancel: () => void;
    onConfirm: () => void;
}

export function DeleteTrackDialog({ name, clipCount, onCancel, onConfirm }: DeleteTrackDialogProps) {
    const title = translate("删除轨道「{0}」", { 0: name });
    return (
        <Dialog title={title} size="small" onClose={onCancel}>
            <p>
                {translate("将移除这条轨道上的 ")}
                {clipCount}
                {translate(" 个片段。原始素材保留，其他轨道的位置不变，可撤销。")}
            </p>
            <div className="timeline-dialog__actions">
                <button type="button" onClick={onCancel}>
                    {translate("取消")}
                </button>
                <button type="button" className="primary" onClick={onConfirm}>
                    {translate("删除轨道及片段")}
                </button>
            </div>
        </Dialog>
    );
}
