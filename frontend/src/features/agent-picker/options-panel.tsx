// The chosen agent's options in the picker: reasoning effort and speed as
// rows that open their choices, then the other options by category.
import { translate } from "../../language/language";
import { choiceValueOf, currentChoice, optionChoices, type AgentConfigOption, type ConfigChoice } from "../../model/agent-config";
import { ChoiceList, SubmenuRow, type ListedChoice } from "./choice-list";
import { modeChoice, isPresetMode } from "./mode-presets";
import { shortModelName } from "./model-name";

const categoryLabels: Record<string, string> = { model: "模型", thought_level: "推理强度", model_config: "模型设置", mode: "模式" };
const categoryLabel = (category: string | null | undefined) => categoryLabels[category ?? ""] ?? "其他设置";
/** Groups whose options are named above their choices even when alone. */
const namedGroups = new Set(["其他设置", "模型设置"]);

interface OptionsPanelProps {
    agent: string;
    /** The shown options of the agent. */
    options: readonly AgentConfigOption[];
    /** Hosted models listed but not yet available. */
    unavailableModels?: readonly string[];
    disabled: boolean;
    onChoose: (configId: string, value: string) => void;
}

const speedChoices = (option: AgentConfigOption): ConfigChoice[] => {
    const own = optionChoices(option);
    return own.length > 0
        ? own
        : [
              { value: "off", name: "off", description: "" },
              { value: "on", name: "on", description: "" },
          ];
};
const speedName = (value: string) => translate(value === "on" ? "快速" : "普通");

function listedChoices(agent: string, option: AgentConfigOption, unavailable: ReadonlySet<string>): ListedChoice[] {
    return optionChoices(option).map((choice) => {
        if (isPresetMode(agent, option)) {
            const mode = modeChoice(agent, choice);
            return { value: mode.value, name: mode.translated ? translate(mode.name) : mode.name };
        }
        if (option.category !== "model") return { value: choice.value, name: choice.name };
        const waiting = unavailable.has(choice.value);
        return { value: choice.value, name: shortModelName(choice.name), disabled: waiting, tag: waiting ? translate("待启用") : undefined };
    });
}

/** The options other than effort and speed, in groups by category label, in order of first appearance. */
function groupsOf(options: readonly AgentConfigOption[]): [string, AgentConfigOption[]][] {
    const groups = new Map<string, AgentConfigOption[]>();
    for (const option of options) {
        if (option.category === "thought_level" || option.id === "fast-mode") continue;
        const label = categoryLabel(option.category);
        groups.set(label, [...(groups.get(label) ?? []), option]);
    }
    return [...groups];
}

export function OptionsPanel({ agent, options, unavailableModels = [], disabled, onChoose }: OptionsPanelProps) {
    const unavailable = new Set(unavailableModels);
    const efforts = options.filter((option) => option.category === "thought_level");
    const speed = agent === "codex" ? options.find((option) => option.id === "fast-mode") : undefined;
    return (
        <div className="options-panel">
            {agent === "codex" && efforts.length === 0 && (
                <div className="submenu__row submenu__row--idle">
                    <span className="submenu__label">{translate("推理强度")}</span>
                    <span className="submenu__value">{translate("选择模型后显示")}</span>
                </div>
            )}
            {efforts.map((option) => (
                <SubmenuRow
                    key={option.id}
                    label={translate("推理强度")}
                    shown={currentChoice(option)?.name ?? ""}
                    choices={optionChoices(option).map(({ value, name }) => ({ value, name }))}
                    current={choiceValueOf(option.currentValue)}
                    disabled={disabled}
                    onChoose={(value) => onChoose(option.id, value)}
                />
            ))}
            {speed && (
                <SubmenuRow
                    label={translate("速度")}
                    shown={speedName(choiceValueOf(speed.currentValue) ?? "")}
                    choices={speedChoices(speed).map(({ value }) => ({ value, name: speedName(value) }))}
                    current={choiceValueOf(speed.currentValue)}
                    disabled={disabled}
                    onChoose={(value) => onChoose(speed.id, value)}
                />
            )}
            {groupsOf(options).map(([label, members]) => (
                <section key={label} className="options-panel__group">
                    <h3 className="menu-heading">{translate(label)}</h3>
                    {members.map((option) => (
                        <div key={option.id}>
                            {(namedGroups.has(label) || members.length > 1) && option.name && <p className="options-panel__note">{option.name}</p>}
                            <ChoiceList
                                label={option.name || translate(label)}
                                choices={listedChoices(agent, option, unavailable)}
                                current={choiceValueOf(option.currentValue)}
                                disabled={disabled}
                                onChoose={(value) => onChoose(option.id, value)}
                            />
                        </div>
                    ))}
                </section>
            ))}
        </div>
    );
}
