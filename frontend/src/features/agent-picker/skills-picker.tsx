// The skill picker of the composer's toolbar: the skill the next turn uses,
// or the agent's own choice. This version keeps it switched off: nothing of
// it is shown, and the skill list is never read.
import { useCallback, useEffect, useRef, useState } from "react";
import { z } from "zod";
import { pageBridge } from "../../bridge/bridge";
import { Popover } from "../../ui/popover";
import { ChoiceList } from "./choice-list";

export const skillsPickerEnabled = false;

const skillListSchema = z.looseObject({
    skills: z.array(z.looseObject({ id: z.string(), name: z.string(), description: z.string().optional(), allowAutomatic: z.boolean().optional() })),
    issues: z.array(z.unknown()).optional(),
    locations: z.array(z.looseObject({ source: z.string(), path: z.string() })).optional(),
});
type SkillList = z.infer<typeof skillListSchema>;

export interface ChosenSkill {
    id: string;
    name: string;
}

interface SkillsPickerProps {
    agent: string;
    projectId: string;
    chosen?: ChosenSkill;
    onChoose: (skill: ChosenSkill | undefined) => void;
}

/** Reads the skills `agent` can use; the texts of this picker are not translated. */
async function readSkills(agent: string, projectId: string): Promise<SkillList> {
    const bridge = pageBridge();
    if (!bridge) throw new Error("技能工具不可用");
    let answer: unknown;
    try {
        answer = await bridge.tool("list_skills", { agent, ...(projectId ? { projectId } : {}), diagnostics: true });
    } catch (error) {
        throw new Error(`技能列表加载失败：${error instanceof Error ? error.message : String(error)}`, { cause: error });
    }
    const parsed = skillListSchema.safeParse(answer);
    if (!parsed.success) throw new Error("技能列表格式无效");
    return parsed.data;
}

export function SkillsPicker(props: SkillsPickerProps) {
    return skillsPickerEnabled ? <SkillsMenu {...props} /> : null;
}

function SkillsMenu({ agent, projectId, chosen, onChoose }: SkillsPickerProps) {
    const anchor = useRef<HTMLButtonElement>(null);
    const [open, setOpen] = useState(false);
    const [list, setList] = useState<SkillList>();
    const [error, setError] = useState("");

    const reload = useCallback(() => {
        readSkills(agent, projectId).then(
            (read) => {
                setList(read);
                setError("");
                if (chosen && !read.skills.some((skill) => skill.id === chosen.id)) onChoose(undefined);
            },
            (failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)),
        );
    }, [agent, projectId, chosen, onChoose]);

    useEffect(() => {
        reload();
        window.addEventListener("focus", reload);
        return () => window.removeEventListener("focus", reload);
    }, [reload]);

    const userLocation = list?.locations?.find((location) => location.source === "user");
    const issues = list?.issues?.length ?? 0;
    return (
        <>
            <button
                ref={anchor}
                type="button"
                className="skill-button"
                aria-label="选择 Skill"
                data-hint={chosen ? "更换本轮 Skill" : "Skill · 自动按任务选择"}
                aria-description={chosen ? "更换本轮 Skill" : "Skill · 自动按任务选择"}
                onClick={() => {
                    setOpen(!open);
                    if (!open) reload();
                }}
            >
                Skill
            </button>
            {open && (
                <Popover anchor={anchor} label="本轮使用的 Skill" onClose={() => setOpen(false)}>
                    <div className="skills-menu">
                        <h3 className="menu-heading">本轮使用的 Skill</h3>
                        <ChoiceList
                            label="本轮使用的 Skill"
                            choices={[
                                { value: "", name: "自动", description: "Agent 根据任务按需选择，无需手动设置" },
                                ...(list?.skills ?? []).map((skill) => ({
                                    value: skill.id,
                                    name: skill.name,
                                    description: skill.description,
                                    tag: skill.allowAutomatic === false ? "仅手动选择" : undefined,
                                })),
                            ]}
                            current={chosen?.id ?? ""}
                            onChoose={(id) => {
                                const skill = list?.skills.find((candidate) => candidate.id === id);
                                onChoose(skill ? { id: skill.id, name: skill.name } : undefined);
                            }}
                        />
                        {issues > 0 && <p className="agent-picker__line">{`${issues} 个技能未加载（格式或类型不支持）`}</p>}
                        {userLocation && <p className="agent-picker__line">{`添加技能：将文件夹放入 ${userLocation.path}`}</p>}
                        {error && <p className="agent-picker__error">{error}</p>}
                        <button type="button" role="menuitem" onClick={reload}>
                            重新扫描
                        </button>
                    </div>
                </Popover>
            )}
        </>
    );
}
