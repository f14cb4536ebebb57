// The table of editing keys, in the order a person learns them.
import { translate } from "../../language/language";
import { Dialog } from "../../ui/dialog";

// [label, keys]; keys without a row of their own are shown as they are.
const shortcuts: ReadonlyArray<readonly [string, string]> = [
    ["播放 / 暂停", "Space"],
    ["框选片段和字幕", "空白处拖出矩形"],
    ["Shift 加选 / 取消素材", "Shift + 点击"],
    ["移动所选素材", "拖动任一已选片段或字幕"],
    ["双击视频片段播放 / 动画片段编辑", "双击"],
    ["前 / 后一帧", "← / →"],
    ["前 / 后十帧", "Shift + ← / →"],
    ["回到开头 / 结尾", "Home / End"],
    ["分割所选片段", "⌘ / Ctrl + B"],
    ["删除所选素材", "Delete / Backspace"],
    ["撤销剪辑", "⌘ / Ctrl + Z"],
    ["放大 / 缩小时间轴", "+ / −"],
    ["以鼠标位置缩放", "⌘ / Ctrl + 滚轮"],
    ["适应整个时间轴", "Shift + Z"],
    ["设置选区入点 / 出点", "I / O"],
    ["清除入出点 / 取消拖动", "Esc"],
    ["裁剪片段开头 / 结尾至播放头", "Q / W"],
    ["横向滚动", "Shift + 滚轮 / 触控板横滑"],
    ["拖动平移时间轴", "按住 H 拖动 / 鼠标中键"],
];

export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
    const title = translate("剪辑快捷键");
    return (
        <Dialog title={title} closeTitle="关闭快捷键说明" onClose={onClose}>
            <p className="shortcuts-note">{translate("点击时间轴后使用；空格也可在播放器中播放。输入文字和打开弹窗时不会触发剪辑。")}</p>
            <dl className="shortcuts">
                {shortcuts.map(([label, keys]) => (
                    <div key={label} className="shortcuts__row">
                        <dt>{translate(label)}</dt>
                        <dd>
                            <kbd>{translate(keys)}</kbd>
                        </dd>
                    </div>
                ))}
            </dl>
            <p className="shortcuts-note">
                {translate(
                    "拖动片段两端可裁剪时长；I / O 标记选区后可「保留选区」（所有轨道同步裁剪并移至开头）或「导出选区」（只导出选区内容，时间轴不变）。原始素材保留。",
                )}
            </p>
        </Dialog>
    );
}
