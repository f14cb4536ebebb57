import { useMemo } from "react";
import { dispatchPageEvent } from "../../bridge/events";
import { translate, translateMessage } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { GenerationJob } from "../../model/generation";
import { adopt } from "../../store/app-store";
import { useSelector } from "../../store/external-store";
import { TextField } from "./form-fields";
import { RetryableError } from "./retryable-error";
import { useCloudLoad } from "./use-cloud-load";
import { useGeneration } from "./generation-context";
import { ImageEditorFields } from "./image-editor-fields";
import { createEditorStore, currentEditorQuote } from "./image-editor-store";

interface ImageTaskEditorProps {
    projectId: string;
    /** The job being adjusted; none for a new task. */
    job?: GenerationJob;
    assets: readonly Asset[];
    onSubmitted: (job: GenerationJob) => void;
    onCancel?: () => void;
}

/** The form of one image task: a new one, or a new version of `job`. */
export function ImageTaskEditor({ projectId, job, assets, onSubmitted, onCancel }: ImageTaskEditorProps) {
    const { tools } = useGeneration();
    // One store per project and job for the life of this editor; its draft survives in local storage.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    const store = useMemo(() => createEditorStore(projectId, job, { tools, adoptProject: adopt }), [projectId, job?.id, tools]);
    const state = useSelector(store.state, (held) => held);

    useCloudLoad(store);

    const quote = currentEditorQuote(state);
    const submitText = translate(job ? "生成新版本" : "生成图片") + (quote ? translate(" · {0} 积分", { 0: quote.costCredits }) : "");
    async function submit() {
        const submitted = await store.submit();
        if (submitted) onSubmitted(submitted);
    }

    return (
        <form
            className="image-task-editor"
            onSubmit={(event) => {
                event.preventDefault();
                void submit();
            }}
        >
            <TextField
                label={translate("图片描述")}
                value={state.input.prompt}
                minRows={5}
                maxRows={12}
                maxLength={4000}
                placeholder={translate("描述你想生成的画面、风格和构图…")}
                disabled={state.submitting}
                onChange={(prompt) => store.change({ prompt })}
            />
            <ImageEditorFields
                projectId={projectId}
                state={state}
                fallbackModelName={job?.modelName}
                assets={assets}
                onChange={store.change}
                onAddReference={(assetId) => void store.addReference(assetId)}
                onRemoveReference={store.removeReference}
            />
            {state.loadError && <RetryableError message={state.loadError} retryLabel="刷新连接" onRetry={() => dispatchPageEvent("vantrel-cloud-changed")} />}
            {state.quoteError && <RetryableError message={state.quoteError} retryLabel="重试报价" onRetry={store.retryQuote} />}
            {state.error && <p className="form-error">{translateMessage(state.error)}</p>}
            <div className="image-task-editor__actions">
                {job && onCancel && (
                    <button type="button" onClick={onCancel}>
                        {translate("取消")}
                    </button>
                )}
                <button type="submit" className="primary" disabled={state.submitting || state.uploading}>
                    {submitText}
                </button>
            </div>
        </form>
    );
}
