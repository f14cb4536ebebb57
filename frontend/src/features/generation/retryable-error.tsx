import { translate, translateMessage } from "../../language/language";

interface RetryableErrorProps {
    /** The failure as the backend worded it. */
    message: string;
    /** A row of the message table. */
    retryLabel: string;
    onRetry: () => void;
}

/** A failure with the button that tries again. */
export function RetryableError({ message, retryLabel, onRetry }: RetryableErrorProps) {
    return (
        <p className="form-error">
            {translateMessage(message)}{" "}
            <button type="button" onClick={onRetry}>
                {translate(retryLabel)}
            </button>
        </p>
    );
}
