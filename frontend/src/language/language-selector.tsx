import { setInterfaceLocale, translate, useInterfaceLocale } from "./language";

/** The interface language choice: a labelled select of "English" and "简体中文". */
export function LanguageSelector({ id = "interface-language" }: { id?: string }) {
    const locale = useInterfaceLocale();
    return (
        <label className="language-selector flex items-center gap-3" htmlFor={id}>
            <span>{translate("界面语言")}</span>
            <select id={id} value={locale} onChange={(event) => setInterfaceLocale(event.target.value)}>
                <option value="en">English</option>
                <option value="zh">简体中文</option>
            </select>
        </label>
    );
}
