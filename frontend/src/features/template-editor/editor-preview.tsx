// The editor's moving picture of the instance being adjusted, with play,
// pause and a frame-by-frame position slider.
import { useState } from "react";
import { mediaUrl } from "../../bridge/media-url";
import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { MotionParams } from "../../model/motion-params";
import { Icon } from "../../ui/icon";
import { renderComposition } from "../motion/composition";
import type { ImageSources } from "../motion/image-sources";
import { usePreviewClock } from "../motion-library/preview-clock";

export interface Canvas {
    width: number;
    height: number;
    fps: number;
}

interface EditorPreviewProps {
    projectId: string;
    templateId: string;
    params: MotionParams;
    duration: number;
    valid: boolean;
    canvas: Canvas;
    pictures: readonly Asset[];
}

const previewHeight = 420;

function imageSourcesOf(projectId: string, pictures: readonly Asset[]): ImageSources {
    const sources: Record<string, ImageSources[string]> = {};
    for (const picture of pictures)
        sources[picture.id] = {
            url: mediaUrl(projectId, picture.id),
            width: picture.kind === "image" ? picture.width : undefined,
            height: picture.kind === "image" ? picture.height : undefined,
        };
    return sources;
}

export function EditorPreview({ projectId, templateId, params, duration, valid, canvas, pictures }: EditorPreviewProps) {
    const [playing, setPlaying] = useState(false);
    const length = Number.isFinite(duration) && duration > 0 ? duration : 0.1;
    // It opens on the frame the library's cards stand still at, where the design is complete.
    const [time, setTime] = usePreviewClock(playing, length, Math.min(2.3, length / 2));
    const frame = Math.floor(Math.min(time, length) * canvas.fps);
    const imageUrl = params.imageAssetId ? mediaUrl(projectId, params.imageAssetId) : undefined;
    const sources = params.scene || params.secondImageAssetId ? imageSourcesOf(projectId, pictures) : undefined;
    const boxWidth = (previewHeight * canvas.width) / canvas.height;
    return (
        <div className="template-editor__preview">
            <div
                className={`template-editor__picture template-editor__picture--${params.mode}`}
                style={{ maxWidth: `${boxWidth}px`, aspectRatio: `${canvas.width} / ${canvas.height}` }}
            >
                {valid ? (
                    renderComposition(templateId, params, frame, canvas.fps, canvas.width, canvas.height, length, imageUrl, sources)
                ) : (
                    <p className="template-editor__unavailable">{translate("请补全有效内容")}</p>
                )}
            </div>
            <p className="template-editor__mode-note">{translate(params.mode === "overlay" ? "透明叠加 · 网格仅供预览" : "完整画面 · 保留口播音频")}</p>
            <div className="template-editor__controls">
                <button
                    type="button"
                    aria-label={translate(playing ? "暂停预览" : "播放动画预览")}
                    data-hint={translate(playing ? "暂停预览" : "播放动画预览")}
                    disabled={!valid}
                    onClick={() => {
                        if (!playing) setTime(0);
                        setPlaying(!playing);
                    }}
                >
                    <Icon name={playing ? "pause" : "play"} size={14} />
                </button>
                <input
                    type="range"
                    aria-label={translate("动画预览进度")}
                    min={0}
                    max={length}
                    step={1 / canvas.fps}
                    value={Math.min(time, length)}
                    onChange={(event) => {
                        setPlaying(false);
                        setTime(Number(event.target.value));
                    }}
                />
                <span className="template-editor__position">
                    {Math.min(time, length).toFixed(1)} / {length}
                    {translate(" 秒")}
                </span>
            </div>
        </div>
    );
}
