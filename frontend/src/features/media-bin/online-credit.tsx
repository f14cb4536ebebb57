import { useCommands } from "../../commands/commands-context";
import type { Asset } from "../../model/asset";

/** An online medium's provider and author, each opening its page in the browser. */
export function OnlineCredit({ source }: { source: NonNullable<Asset["source"]> }) {
    const { media } = useCommands();
    const link = (text: string, url: string | undefined) =>
        url ? (
            <button type="button" className="asset-credit__link" data-hint={url} aria-description={url} onClick={() => media.openUrl(url)}>
                {text}
            </button>
        ) : (
            <span>{text}</span>
        );
    const authorPage = source.authorPage || source.sourcePage;
    return (
        <div className="asset-credit">
            {source.provider && link(source.provider, source.sourcePage)}
            {source.provider && source.author && <span aria-hidden="true"> · </span>}
            {source.author && link(source.author, authorPage)}
        </div>
    );
}
