import { useMemo } from "react";
import { translate, translateMessage } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { GenerationJob, MediaType } from "../../model/generation";
import type { MediaGenerationForm } from "../../model/media-generation-form";
import { adopt } from "../../store/app-store";
import { useSelector } from "../../store/external-store";
import { RetryableError } from "./retryable-error";
import { useCloudLoad } from "./use-cloud-load";
import { useGeneration, useGenerationJobs } from "./generation-context";
import type { GenerationCallbacks } from "./generation-callbacks";
import { cardStoreFor, currentQuote, type CardState } from "./media-card-store";
import { MediaCardFields } from "./media-card-fields";
import "./generation.css";

const titles: Record<MediaType, string> = { image: "生成图片", video: "生成视频", music: "生成音乐" };

interface MediaGenerationCardProps {
    form: MediaGenerationForm;
    /** The reply's request id and the tool call the form came from. */
    requestId: string;
    toolCallId: string;
    assets: readonly Asset[];
    callbacks: Pick<GenerationCallbacks, "jobSubmitted">;
}

function jobStatusText(job: GenerationJob): string {
    switch (job.status) {
        case "success":
            return translate("已完成，已加入我的素材");
        case "failed":
            return translate("生成失败");
        case "submission_unknown":
            return translate("提交结果待核对，请勿重复生成");
        case "processing":
            return translate("生成中");
        default:
            return translate("排队中");
    }
}

function submitLabel(state: CardState, title: string): string {
    const quote = currentQuote(state);
    if (!state.account.connected) return translate("登录并生成");
    return quote ? `${title} · ${quote.costCredits} ${translate("积分")}` : translate("正在报价…");
}

/** The parameter card of a reply: the form until it is submitted, then the job it made. */
export function MediaGenerationCard({ form, requestId, toolCallId, assets, callbacks }: MediaGenerationCardProps) {
    const { tools } = useGeneration();
    const store = useMemo(() => cardStoreFor(form, requestId, toolCallId, { tools, adoptProject: adopt }), [form, requestId, toolCallId, tools]);
    const state = useSelector(store.state, (held) => held);
    const listed = useGenerationJobs(form.projectId).find((job) => job.id === state.jobId);

    useCloudLoad(store);

    const title = translate(titles[form.mediaType]);
    if (state.jobId) {
        const job = listed ?? state.job ?? { id: state.jobId, status: "pending" };
        return (
            <section className="generation-card" aria-label={title}>
                <h3>{title}</h3>
                {job.modelName && <p className="generation-card__model">{job.modelName}</p>}
                <p className={`generation-card__status generation-card__status--${job.status}`}>{jobStatusText(job)}</p>
                {job.status === "failed" && job.error && <p className="form-error">{translateMessage(job.error)}</p>}
                <p className="generation-card__job-id">{job.id}</p>
            </section>
        );
    }
    const quote = currentQuote(state);
    const canSubmit = !state.submitting && state.input.prompt.trim() !== "" && state.enabled && quote !== undefined;
    return (
        <section className="generation-card" aria-label={title}>
            <h3>{title}</h3>
            <MediaCardFields
                mediaType={form.mediaType}
                input={state.input}
                models={state.models}
                assets={assets}
                disabled={state.submitting}
                onChange={store.change}
                onAddReference={(assetId) => void store.addReference(assetId)}
                onRemoveReference={store.removeReference}
            />
            {state.loadError && <p className="form-error">{translateMessage(state.loadError)}</p>}
            {state.quoteError && <RetryableError message={state.quoteError} retryLabel="刷新报价" onRetry={store.retryQuote} />}
            {state.error && <p className="form-error">{translateMessage(state.error)}</p>}
            <button type="button" className="primary generation-card__submit" disabled={!canSubmit} onClick={() => void store.submit(callbacks.jobSubmitted)}>
                {submitLabel(state, title)}
            </button>
        </section>
    );
}
