import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";

interface ReferencePickerProps {
    heading: string;
    referenceIds: readonly string[];
    max: number;
    assets: readonly Asset[];
    disabled: boolean;
    onAdd: (assetId: string) => void;
    onRemove: (id: string) => void;
}

/** The card's reference images: a chip for each, and a picker of the project's pictures while there is room. */
export function ReferencePicker({ heading, referenceIds, max, assets, disabled, onAdd, onRemove }: ReferencePickerProps) {
    const pictures = assets.filter((asset) => asset.kind === "image");
    const full = referenceIds.length >= max;
    return (
        <div className="generation-field">
            <span className="generation-field__label">{heading}</span>
            {referenceIds.length > 0 && (
                <ul className="reference-chips">
                    {referenceIds.map((id, index) => (
                        <li key={id} className="reference-chip">
                            <span>{translate("参考图 {0}", { 0: index + 1 })}</span>
                            <button
                                type="button"
                                aria-label={translate("移除参考图")}
                                data-hint={translate("移除参考图")}
                                disabled={disabled}
                                onClick={() => onRemove(id)}
                            >
                                ×
                            </button>
                        </li>
                    ))}
                </ul>
            )}
            <select
                aria-label={translate("从我的素材添加参考图")}
                value=""
                disabled={disabled || full || pictures.length === 0}
                onChange={(event) => event.target.value && onAdd(event.target.value)}
            >
                <option value="">{translate("从我的素材添加参考图")}</option>
                {pictures.map((asset) => (
                    <option key={asset.id} value={asset.id}>
                        {asset.name ?? asset.id}
                    </option>
                ))}
            </select>
        </div>
    );
}
