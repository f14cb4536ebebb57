// The execution modes of the outside agents under our own names: what each
// lets the agent do without asking, and which grant full access.
import { currentChoice, optionChoices, type AgentConfigOption, type ConfigChoice } from "../../model/agent-config";

interface ModePreset {
    name: string;
    description: string;
    fullAccess: boolean;
}

const preset = (name: string, description: string, fullAccess = false): ModePreset => ({ name, description, fullAccess });

const modePresets: Record<string, Record<string, ModePreset>> = {
    kimi: {
        default: preset("请求确认", "工具操作执行前请求你确认。"),
        plan: preset("规划模式", "仅作只读规划，不执行修改。"),
        auto: preset("自动审核", "自动允许安全操作，需要时请求你确认。"),
        yolo: preset("完全访问", "自动允许所有工具操作，包括文件修改和命令执行。", true),
    },
    codex: {
        "read-only": preset("请求确认", "修改项目之外的文件或使用网络时请求你确认。"),
        agent: preset("自动审核", "自动审核操作，仅对需要确认的风险操作请求你确认。"),
        "agent-full-access": preset("完全访问", "不限制访问网络和本机文件，执行操作时无需确认。", true),
    },
    claude: {
        default: preset("请求确认", "需要授权的操作执行前请求你确认。"),
        acceptEdits: preset("允许编辑", "自动允许文件编辑；其他操作按 Agent 权限规则处理。"),
        plan: preset("规划模式", "只读取和规划，不执行修改。"),
        auto: preset("自动审核", "由 Claude 自动判断操作是否需要确认。"),
        bypassPermissions: preset("完全访问", "跳过工具权限确认，自动允许工具操作。", true),
    },
};

/** A mode choice as the page shows it; `translated` says whether its texts are page texts. */
export interface ModeChoice extends ConfigChoice {
    fullAccess: boolean;
    translated: boolean;
}

/** `choice` under its preset's name, or under the agent's own name when it has none. */
export function modeChoice(agent: string, choice: ConfigChoice): ModeChoice {
    const known = modePresets[agent]?.[choice.value];
    return known ? { ...choice, ...known, translated: true } : { ...choice, fullAccess: false, translated: false };
}

export interface ModeOption {
    option: AgentConfigOption;
    current: ModeChoice;
    choices: ModeChoice[];
}

/** The execution-mode option of an agent that has presets, with its choices named by them. */
export function modeOptionOf(agent: string, options: readonly AgentConfigOption[]): ModeOption | undefined {
    if (!modePresets[agent]) return undefined;
    const option = options.find((candidate) => candidate.id === "mode" && candidate.category === "mode" && candidate.type === "select");
    if (!option || typeof option.currentValue !== "string") return undefined;
    const choices = optionChoices(option);
    const current = currentChoice(option);
    if (choices.length === 0 || !current) return undefined;
    return { option, current: modeChoice(agent, current), choices: choices.map((choice) => modeChoice(agent, choice)) };
}

/** Whether `option` is the mode option whose choices the presets name. */
export const isPresetMode = (agent: string, option: AgentConfigOption) => modeOptionOf(agent, [option]) !== undefined;
