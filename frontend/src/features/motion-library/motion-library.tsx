// The "library" tab of the media bin: the catalogue's templates, searched and
// filtered, each to preview in the player, adjust and add, or attach to the
// conversation.
import { useState } from "react";
import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import { graphicAttachment } from "../../model/graphic-attachment";
import { motionCatalogue, type MotionTemplate } from "../../model/motion-catalogue";
import type { Project } from "../../model/project";
import { changePanels, timelineTime } from "../../store/app-store";
import { usePlayerPreview } from "../../store/selectors";
import { Icon } from "../../ui/icon";
import { sampleParams, TemplateCard } from "./template-card";
import "./motion-library.css";

const allCategories = "全部";
const categories = [...new Set(motionCatalogue.map((template) => template.category))];

/** The templates whose name, description and effect hold `search` (as typed, case-sensitive), in `category`. */
export function matchingTemplates(search: string, category: string): MotionTemplate[] {
    return motionCatalogue.filter(
        (template) =>
            (category === allCategories || template.category === category) && `${template.name}${template.description}${template.effect}`.includes(search),
    );
}

export function MotionLibrary({ project, busy }: { project: Project | undefined; busy: boolean }) {
    const commands = useCommands();
    const { templateId: previewed } = usePlayerPreview();
    const [search, setSearch] = useState("");
    const [category, setCategory] = useState(allCategories);
    const shown = matchingTemplates(search, category);
    const disabled = busy || !project;

    const add = (template: MotionTemplate) => {
        if (!disabled) changePanels({ templateEditor: { templateId: template.id, at: timelineTime() } });
    };
    const attach = (template: MotionTemplate) => {
        const params = sampleParams(template.id);
        if (!project || !params) return;
        const attachment = graphicAttachment(project.id, template.id, params, timelineTime(), template.duration, undefined, false);
        commands.sendToAgent("", attachment, template.name);
    };

    return (
        <section className="motion-library" aria-labelledby="motion-library-heading">
            <header className="motion-library__header">
                <h3 id="motion-library-heading">{translate("MG 动画")}</h3>
                <span className="motion-library__count">
                    {motionCatalogue.length}
                    {translate(" 个模板")}
                </span>
            </header>
            <label className="motion-library__search">
                <Icon name="search" />
                <input
                    type="search"
                    aria-label={translate("搜索 MG 模板")}
                    placeholder={translate("搜索图表、引用、时间线…")}
                    value={search}
                    onChange={(event) => setSearch(event.target.value)}
                />
            </label>
            <div className="motion-library__filters" role="group" aria-label={translate("模板分类")}>
                {[allCategories, ...categories].map((name) => (
                    <button key={name} type="button" aria-pressed={category === name} onClick={() => setCategory(name)}>
                        {name === allCategories ? translate(name) : name}
                    </button>
                ))}
            </div>
            <p className="motion-library__note">
                <Icon name="eye" size={14} />
                {translate(" 单击预览，双击或点击＋调整后添加。也可附加模板到对话，让 Agent 根据你的资料创建。模板使用演示内容。")}
            </p>
            {shown.length === 0 ? (
                <p className="motion-library__empty">{translate("没有匹配的模板")}</p>
            ) : (
                <div className="motion-library__grid">
                    {shown.map((template) => (
                        <TemplateCard
                            key={template.id}
                            template={template}
                            selected={previewed === template.id}
                            disabled={disabled}
                            onPreview={() => commands.previewTemplate(template.id)}
                            onAdd={() => add(template)}
                            onAttach={() => attach(template)}
                        />
                    ))}
                </div>
            )}
        </section>
    );
}
