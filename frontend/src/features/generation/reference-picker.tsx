// The reference images of a generation form: the card's chips and the
// editor's thumbnails, with the remove mark and the picker of the project's
// pictures that both use.
import { mediaUrl } from "../../bridge/media-url";
import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { GenerationReference } from "../../model/generation";
import { hideBrokenPicture } from "./picture";

function RemoveReference({ disabled, onRemove }: { disabled: boolean; onRemove: () => void }) {
    const label = translate("移除参考图");
    return (
        <button type="button" aria-label={label} data-hint={label} disabled={disabled} onClick={onRemove}>
            ×
        </button>
    );
}

/** A picker of `pictures` that adds the one chosen. */
function AddReference({ pictures, disabled, onAdd }: { pictures: readonly Asset[]; disabled: boolean; onAdd: (assetId: string) => void }) {
    return (
        <select
            aria-label={translate("从我的素材添加参考图")}
            value=""
            disabled={disabled || pictures.length === 0}
            onChange={(event) => event.target.value && onAdd(event.target.value)}
        >
            <option value="">{translate("从我的素材添加参考图")}</option>
            {pictures.map((asset) => (
                <option key={asset.id} value={asset.id}>
                    {asset.name ?? asset.id}
                </option>
            ))}
        </select>
    );
}

interface ReferencesProps {
    max: number;
    assets: readonly Asset[];
    disabled: boolean;
    onAdd: (assetId: string) => void;
    onRemove: (id: string) => void;
}

/** The card's reference images: a chip for each, and a picker of the project's pictures while there is room. */
export function ReferencePicker({
    heading,
    referenceIds,
    max,
    assets,
    disabled,
    onAdd,
    onRemove,
}: ReferencesProps & { heading: string; referenceIds: readonly string[] }) {
    const pictures = assets.filter((asset) => asset.kind === "image");
    return (
        <div className="generation-field">
            <span className="generation-field__label">{heading}</span>
            {referenceIds.length > 0 && (
                <ul className="reference-chips">
                    {referenceIds.map((id, index) => (
                        <li key={id} className="reference-chip">
                            <span>{translate("参考图 {0}", { 0: index + 1 })}</span>
                            <RemoveReference disabled={disabled} onRemove={() => onRemove(id)} />
                        </li>
                    ))}
                </ul>
            )}
            <AddReference pictures={pictures} disabled={disabled || referenceIds.length >= max} onAdd={onAdd} />
        </div>
    );
}

/** The editor's reference images: a thumbnail and name for each, a warning past the model's maximum, and a picker of the pictures not yet referenced below it. */
export function ReferenceThumbs({
    projectId,
    references,
    max,
    assets,
    disabled,
    onAdd,
    onRemove,
}: ReferencesProps & { projectId: string; references: readonly GenerationReference[] }) {
    const unreferenced = assets.filter((asset) => asset.kind === "image" && !references.some((reference) => reference.assetId === asset.id));
    return (
        <div className="generation-field">
            <span className="generation-field__label">
                {translate("参考图")} · {references.length}/{max}
            </span>
            {references.length > 0 && (
                <ul className="reference-thumbs">
                    {references.map((reference, index) => (
                        <li key={reference.id} className="reference-thumb">
                            {reference.assetId && <img src={mediaUrl(projectId, reference.assetId)} alt="" onError={hideBrokenPicture} />}
                            <span className="reference-thumb__name">{reference.name ?? translate("参考图 {0}", { 0: index + 1 })}</span>
                            <RemoveReference disabled={disabled} onRemove={() => onRemove(reference.id)} />
                        </li>
                    ))}
                </ul>
            )}
            {references.length > max && <p className="form-error">{translate("当前模型不支持这些参考图，请移除或切换模型")}</p>}
            {references.length < max && <AddReference pictures={unreferenced} disabled={disabled} onAdd={onAdd} />}
        </div>
    );
}
