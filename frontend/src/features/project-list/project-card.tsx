import { assetThumbnailUrl } from "../../bridge/media-url";
import { translate } from "../../language/language";
import { projectMedia, type Project } from "../../model/project";
import { Icon } from "../../ui/icon";

interface ProjectCardProps {
    project: Project;
    current: boolean;
    locale: "en" | "zh";
    onOpen: () => void;
    onOpenFolder: () => void;
    onRename: () => void;
    onDelete: () => void;
}

function ProjectCover({ project }: { project: Project }) {
    const { assets } = projectMedia(project);
    const picture = assets.find((asset) => asset.kind !== "audio");
    if (picture) return <img className="project-card__picture" src={assetThumbnailUrl(project.id, picture)} alt="" />;
    return <Icon name={assets.length > 0 ? "music" : "empty"} size={28} />;
}

function updatedText(updatedAt: string | undefined, locale: "en" | "zh"): string {
    const date = updatedAt ? new Date(updatedAt) : undefined;
    return date && !Number.isNaN(date.getTime()) ? date.toLocaleDateString(locale === "zh" ? "zh-CN" : "en-US") : "";
}

/** One project of the list: its cover opens it; its name, media count, date and actions below. */
export function ProjectCard({ project, current, locale, onOpen, onOpenFolder, onRename, onDelete }: ProjectCardProps) {
    const count = projectMedia(project).assets.length;
    return (
        <article className={`project-card${current ? " project-card--current" : ""}`}>
            <button
                type="button"
                className="project-card__cover"
                data-hint={translate("打开项目 {0}", { 0: project.name })}
                aria-label={translate("打开项目 {0}", { 0: project.name })}
                onClick={onOpen}
            >
                <ProjectCover project={project} />
            </button>
            <div className="project-card__body">
                <div className="project-card__title">
                    <span className="project-card__name">{project.name}</span>
                    {current && <span className="tag">{translate("当前")}</span>}
                </div>
                <div className="project-card__meta">
                    {count} {translate("份素材 ·")} {updatedText(project.updatedAt, locale)}
                </div>
            </div>
            <div className="project-card__actions">
                <button type="button" data-hint={translate("打开项目文件夹")} aria-label={translate("打开项目文件夹")} onClick={onOpenFolder}>
                    <Icon name="folder" />
                </button>
                <button
                    type="button"
                    data-hint={translate("重命名项目 {0}", { 0: project.name })}
                    aria-label={translate("重命名项目 {0}", { 0: project.name })}
                    onClick={onRename}
                >
                    <Icon name="pencil" />
                </button>
                <button
                    type="button"
                    data-hint={translate("删除项目 {0}", { 0: project.name })}
                    aria-label={translate("删除项目 {0}", { 0: project.name })}
                    onClick={onDelete}
                >
                    <Icon name="trash" />
                </button>
            </div>
        </article>
    );
}
