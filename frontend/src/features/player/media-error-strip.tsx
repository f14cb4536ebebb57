import { translate } from "../../language/language";

interface MediaErrorStripProps {
    name: string;
    /** A video without a compatible preview may ask for one. */
    offerCompatible: boolean;
    onCompatible: () => void;
    onClose: () => void;
}

/** Media that cannot be shown: its name, the way to a compatible preview, and closing the strip. */
export function MediaErrorStrip({ name, offerCompatible, onCompatible, onClose }: MediaErrorStripProps) {
    return (
        <div className="player-error" role="status">
            <span className="player-error__text">
                {translate("暂时无法预览：")}
                <strong>{name}</strong>
            </span>
            {offerCompatible && (
                <button type="button" className="player-button player-button--main" onClick={onCompatible}>
                    {translate("生成兼容预览")}
                </button>
            )}
            <button type="button" className="player-button" onClick={onClose}>
                {translate("关闭")}
            </button>
        </div>
    );
}
