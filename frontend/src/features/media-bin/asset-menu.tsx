import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import { graphicLength } from "../../model/asset-facts";
import { isMotionGraphic, type Asset, type Graphic } from "../../model/asset";
import { graphicAttachment } from "../../model/graphic-attachment";
import { templateParams } from "../../model/motion-params";
import { changePanels, timelineTime } from "../../store/app-store";

/** The room the menu keeps on screen, in pixels. */
export const menuRoom = { width: 200, height: 190 };

/** Where a menu opened at (x, y) stands: moved left and up so that its room stays inside the window. */
export function menuPosition(x: number, y: number, viewport: { width: number; height: number }) {
    return { left: Math.max(0, Math.min(x, viewport.width - menuRoom.width)), top: Math.max(0, Math.min(y, viewport.height - menuRoom.height)) };
}

/** A motion graphic as the conversation receives it: its stored parameters unchanged, placed at the playhead. */
function storedGraphicAttachment(projectId: string, asset: Asset & { graphic: Graphic }) {
    const templateId = asset.graphic.templateId ?? "";
    const stored = templateParams(templateId, asset.graphic.params ?? {});
    if (!stored.ok) return { projectId, templateId, assetId: asset.id, at: timelineTime(), duration: graphicLength(asset), insert: true, contentPatch: {} };
    return graphicAttachment(projectId, templateId, stored.value, timelineTime(), graphicLength(asset), asset, true);
}

interface AssetMenuProps {
    projectId: string;
    asset: Asset;
    x: number;
    y: number;
    busy: boolean;
    onClose: () => void;
}

/** The bin's menu of one asset, open at the pointer until the next press elsewhere or the window losing focus. */
export function AssetMenu({ projectId, asset, x, y, busy, onClose }: AssetMenuProps) {
    const commands = useCommands();
    const box = useRef<HTMLDivElement>(null);
    useEffect(() => {
        const pressed = (event: PointerEvent) => {
            if (!(event.target instanceof Node && box.current?.contains(event.target))) onClose();
        };
        window.addEventListener("pointerdown", pressed, true);
        window.addEventListener("blur", onClose);
        return () => {
            window.removeEventListener("pointerdown", pressed, true);
            window.removeEventListener("blur", onClose);
        };
    }, [onClose]);

    const graphic = isMotionGraphic(asset) ? asset : undefined;
    const editGraphic = () => changePanels({ templateEditor: { templateId: graphic?.graphic.templateId, assetId: asset.id, at: timelineTime() } });
    const entries: { text: string; run: () => void; disabled?: boolean }[] = [
        { text: "添加到播放头位置", run: () => void commands.addAssetToTimeline(asset.id) },
        { text: "在访达中显示", run: () => commands.media.revealAsset(asset.id) },
        { text: "重命名…", run: () => changePanels({ assetDialog: { assetId: asset.id, mode: "rename" } }) },
        { text: "查看详情", run: graphic ? editGraphic : () => changePanels({ assetDialog: { assetId: asset.id, mode: "details" } }) },
        ...(graphic
            ? [
                  { text: "编辑动画…", run: editGraphic },
                  { text: "附加到对话", run: () => commands.sendToAgent("", storedGraphicAttachment(projectId, graphic), asset.name) },
              ]
            : []),
        { text: "从项目移除", run: () => void commands.removeProjectAsset(asset.id), disabled: busy },
    ];
    const { left, top } = menuPosition(x, y, { width: window.innerWidth, height: window.innerHeight });
    return createPortal(
        <div ref={box} className="context-menu" role="menu" style={{ left, top }}>
            {entries.map((entry) => (
                <button
                    key={entry.text}
                    type="button"
                    role="menuitem"
                    disabled={entry.disabled}
                    onClick={() => {
                        onClose();
                        entry.run();
                    }}
                >
                    {translate(entry.text)}
                </button>
            ))}
        </div>,
        document.body,
    );
}
