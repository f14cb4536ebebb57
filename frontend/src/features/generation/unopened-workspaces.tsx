// The creation workspaces whose tabs this version hides: video and audio are
// not open yet; the animation workspace lists the project's animations.
import { useState } from "react";
import { translate } from "../../language/language";
import { isMotionGraphic, type Asset } from "../../model/asset";
import type { GenerationCallbacks } from "./generation-callbacks";
import { ResultAsset } from "./result-assets";

function NotYetOpen({ notice }: { notice: string }) {
    return (
        <div className="generation-empty">
            <strong>{translate(notice)}</strong>
            <p>{translate("开放后可在这里直接生成，结果自动加入我的素材。")}</p>
        </div>
    );
}

export function VideoWorkspace() {
    return (
        <section className="generation-workspace">
            <header className="generation-heading">
                <h2>{translate("生成视频")}</h2>
                <span className="generation-badge">{translate("即将开放")}</span>
            </header>
            <NotYetOpen notice="视频生成尚未开放" />
        </section>
    );
}

const audioKinds = [
    ["voice", "配音", "配音生成尚未开放"],
    ["music", "音乐", "音乐生成尚未开放"],
    ["effects", "音效", "音效生成尚未开放"],
] as const;

export function AudioWorkspace() {
    const [kind, setKind] = useState<(typeof audioKinds)[number][0]>("voice");
    const chosen = audioKinds.find(([value]) => value === kind) ?? audioKinds[0];
    return (
        <section className="generation-workspace">
            <header className="generation-heading">
                <h2>{translate("生成音频")}</h2>
                <span className="generation-badge">{translate("即将开放")}</span>
            </header>
            <div className="segmented" role="group" aria-label={translate("音频类型")}>
                {audioKinds.map(([value, label]) => (
                    <button key={value} type="button" aria-pressed={kind === value} onClick={() => setKind(value)}>
                        {translate(label)}
                    </button>
                ))}
            </div>
            <NotYetOpen notice={chosen[2]} />
        </section>
    );
}

interface AnimationWorkspaceProps {
    projectId: string;
    assets: readonly Asset[];
    onCreate: () => void;
    callbacks: Pick<GenerationCallbacks, "previewAsset" | "addToTimeline" | "refineAnimation">;
}

export function AnimationWorkspace({ projectId, assets, onCreate, callbacks }: AnimationWorkspaceProps) {
    const animations = assets.filter(isMotionGraphic);
    return (
        <section className="generation-workspace">
            <header className="generation-heading">
                <h2>{translate("MG 动画")}</h2>
            </header>
            <p className="generation-note">{translate("让助手创建标题、图表和讲解动画。")}</p>
            <button type="button" className="primary" onClick={onCreate}>
                {translate("让助手创建动画")}
            </button>
            {animations.length === 0 ? (
                <p className="generation-empty">{translate("创建的动画会显示在这里，并加入我的素材。")}</p>
            ) : (
                <ul className="result-assets">
                    {animations.map((asset) => (
                        <ResultAsset key={asset.id} projectId={projectId} asset={asset} callbacks={callbacks} picture="thumbnail">
                            <button type="button" onClick={() => callbacks.refineAnimation(asset.id)}>
                                {translate("交给助手完善")}
                            </button>
                        </ResultAsset>
                    ))}
                </ul>
            )}
        </section>
    );
}
