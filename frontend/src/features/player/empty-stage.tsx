import { translate } from "../../language/language";

interface EmptyStageProps {
    hasAssets: boolean;
    onAddUnused: () => void;
    onImport: () => void;
}

/** Nothing to play yet: the way to put media on the timeline, or to bring some in. */
export function EmptyStage({ hasAssets, onAddUnused, onImport }: EmptyStageProps) {
    return (
        <div className="player-empty">
            <p className="player-empty__title">{translate(hasAssets ? "将素材加入时间轴，开始剪辑" : "导入素材，开始你的项目")}</p>
            <p className="player-empty__hint">{translate("视频、音频、图片，都在同一个项目里")}</p>
            <button type="button" className="player-button player-button--main" onClick={hasAssets ? onAddUnused : onImport}>
                {translate(hasAssets ? "顺序加入时间轴" : "导入素材")}
            </button>
        </div>
    );
}
