// The picker's second column for the built-in agent: its options once the
// account is signed in with a model service, else what it still lacks.
import { translate } from "../../language/language";
import { shownOptions } from "../../model/agent-config";
import { useAgentSetup } from "../../store/selectors";
import { brandDisplayName } from "./agent-catalogue";
import { OptionsPanel } from "./options-panel";

interface BuiltinColumnProps {
    disabled: boolean;
    onChoose: (configId: string, value: string) => void;
    onLogin: () => void;
}

export function BuiltinColumn({ disabled, onChoose, onLogin }: BuiltinColumnProps) {
    const { account, hostedCatalogue, cloudError, configError, options } = useAgentSetup();
    const shown = shownOptions("viz", options.viz ?? []);
    const line = (text: string) => <p className="agent-picker__line">{translate(text)}</p>;
    let body;
    if (account?.connected && hostedCatalogue?.enabled) {
        body =
            shown.length > 0 ? (
                <OptionsPanel agent="viz" options={shown} unavailableModels={hostedCatalogue.unavailableModels} disabled={disabled} onChoose={onChoose} />
            ) : (
                line(configError ? "暂时无法读取模型，请重试" : "正在读取配置…")
            );
    } else if (account?.connected) {
        body = line(cloudError ? "暂时无法读取模型，请重试" : "暂无可用模型");
    } else if (!account && cloudError) {
        body = line("暂时无法读取账户，请重试");
    } else if (account) {
        body = (
            <>
                {line("请先登录")}
                <button type="button" role="menuitem" className="agent-picker__login" onClick={onLogin}>
                    {translate("登录 {0}", { 0: brandDisplayName })}
                </button>
            </>
        );
    } else {
        body = line("正在读取账户和模型…");
    }
    return (
        <div className="agent-picker__column agent-picker__column--settings">
            {!account?.connected && <h3 className="menu-heading">{brandDisplayName}</h3>}
            {body}
        </div>
    );
}
