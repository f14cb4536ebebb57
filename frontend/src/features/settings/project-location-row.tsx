import { useEffect, useRef, useState } from "react";
import type { Bridge } from "../../bridge/bridge";
import { translate } from "../../language/language";
import { SettingsRow } from "./settings-row";

type ProjectStorage = Awaited<ReturnType<Bridge["projectStorage"]>>;

/** Where new projects are stored: read when the dialog opens; an answer after it closed is dropped. */
export function ProjectLocationRow({ bridge, onError }: { bridge: Bridge; onError: (failure: unknown) => void }) {
    const [storage, setStorage] = useState<ProjectStorage>();
    const [changing, setChanging] = useState(false);
    const open = useRef(true);
    useEffect(() => {
        open.current = true;
        bridge.projectStorage().then(
            (answer) => open.current && setStorage(answer),
            (failure: unknown) => open.current && onError(failure),
        );
        return () => {
            open.current = false;
        };
        // Read once per opening; `onError` is the dialog's own.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [bridge]);

    const change = async (work: () => Promise<ProjectStorage | null>) => {
        setChanging(true);
        try {
            // None: the folder dialog was cancelled, and nothing changes.
            const answer = await work();
            if (answer && open.current) setStorage(answer);
        } catch (failure) {
            if (open.current) onError(failure);
        } finally {
            if (open.current) setChanging(false);
        }
    };

    const atDefault = storage !== undefined && storage.directory === storage.defaultDirectory;
    return (
        <SettingsRow title="项目保存位置" detail="新项目保存在此目录，已有项目保持原位置。" stacked>
            <div className="settings-location">
                <span className="settings-location__path" data-hint={storage?.directory}>
                    {storage ? storage.directory : translate("正在读取保存位置…")}
                </span>
                <div className="settings-location__buttons">
                    <button type="button" disabled={changing || !storage} onClick={() => void change(() => bridge.chooseProjectDirectory())}>
                        {translate(changing ? "正在保存…" : "选择文件夹")}
                    </button>
                    <button type="button" disabled={changing || !storage || atDefault} onClick={() => void change(() => bridge.resetProjectDirectory())}>
                        {translate("恢复默认位置")}
                    </button>
                </div>
            </div>
        </SettingsRow>
    );
}
