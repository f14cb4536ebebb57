// A small dialog around one form: it saves on submit, closes when the save
// succeeds, keeps a failure in view, and cannot be closed while saving.
import { useState, type FormEvent, type ReactNode } from "react";
import { Dialog } from "./dialog";

interface FormDialogProps {
    /** The texts are shown as given (already translated). */
    title: string;
    submitLabel: string;
    savingLabel: string;
    cancelLabel: string;
    canSubmit: boolean;
    save: () => Promise<void>;
    /** The text a failed save shows. */
    failureText: (error: unknown) => string;
    onClose: () => void;
    className?: string;
    children: ReactNode;
}

export function FormDialog({ title, submitLabel, savingLabel, cancelLabel, canSubmit, save, failureText, onClose, className, children }: FormDialogProps) {
    const [saving, setSaving] = useState(false);
    const [failure, setFailure] = useState("");

    const submit = async (event: FormEvent) => {
        event.preventDefault();
        setSaving(true);
        setFailure("");
        try {
            await save();
            onClose();
        } catch (error) {
            setFailure(failureText(error));
            setSaving(false);
        }
    };

    return (
        <Dialog title={title} size="small" onClose={onClose} canClose={() => !saving}>
            <form className={className} onSubmit={(event) => void submit(event)}>
                {children}
                {failure && (
                    <p className="form-error" role="alert">
                        {failure}
                    </p>
                )}
                <div className="dialog-actions">
                    <button type="button" disabled={saving} onClick={onClose}>
                        {cancelLabel}
                    </button>
                    <button type="submit" className="primary" disabled={saving || !canSubmit}>
                        {saving ? savingLabel : submitLabel}
                    </button>
                </div>
            </form>
        </Dialog>
    );
}
