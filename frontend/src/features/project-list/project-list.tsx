import { useState } from "react";
import { useCommands } from "../../commands/commands-context";
import { stripInvokeError } from "../../failures/failure-text";
import { translate, translateMessage, useInterfaceLocale } from "../../language/language";
import { changePanels } from "../../store/app-store";
import { useCurrentProject, useProjects } from "../../store/selectors";
import { Dialog } from "../../ui/dialog";
import { Icon } from "../../ui/icon";
import { SearchField } from "../../ui/search-field";
import { ProjectActionDialog, type ProjectAction } from "./project-action-dialog";
import { ProjectCard } from "./project-card";
import "./project-list.css";

/** The overlay of all projects: search, a new project, and each project's card with its actions. */
export function ProjectList() {
    const { projects: commands } = useCommands();
    const projects = useProjects();
    const current = useCurrentProject();
    const locale = useInterfaceLocale();
    const [search, setSearch] = useState("");
    const [action, setAction] = useState<ProjectAction>();
    const [failure, setFailure] = useState("");

    const close = () => changePanels({ projectListOpen: false });
    const needle = search.toLowerCase();
    const shown = projects.filter((project) => project.name.toLowerCase().includes(needle));
    const openFolder = (projectId: string) => {
        setFailure("");
        commands.openFolder(projectId).catch((error: unknown) => setFailure(translateMessage(stripInvokeError(error))));
    };

    return (
        <>
            <Dialog title={translate("项目列表")} size="wide" onClose={close} canClose={() => current !== undefined && action === undefined}>
                <div className="project-list">
                    <header className="project-list__header">
                        <SearchField className="project-list__search" value={search} label={translate("搜索项目")} onChange={setSearch} />
                        {current && (
                            <button type="button" onClick={close}>
                                {translate("返回剪辑 (Esc)")}
                            </button>
                        )}
                    </header>
                    {failure && (
                        <p className="form-error" role="alert">
                            {failure}
                        </p>
                    )}
                    <div className="project-list__grid">
                        <button type="button" className="project-list__new" onClick={() => setAction({ kind: "create" })}>
                            <Icon name="plus" size={28} />
                            <span className="project-list__new-title">{translate("新建项目")}</span>
                            <span className="project-list__new-note">{translate("导入素材开始剪辑")}</span>
                        </button>
                        {shown.map((project) => (
                            <ProjectCard
                                key={project.id}
                                project={project}
                                current={project.id === current?.id}
                                locale={locale}
                                onOpen={() => commands.open(project.id)}
                                onOpenFolder={() => openFolder(project.id)}
                                onRename={() => setAction({ kind: "rename", project })}
                                onDelete={() => setAction({ kind: "delete", project })}
                            />
                        ))}
                    </div>
                    {projects.length > 0 && shown.length === 0 && <p className="project-list__empty">{translate("没有匹配的项目")}</p>}
                </div>
            </Dialog>
            {action && <ProjectActionDialog action={action} onClose={() => setAction(undefined)} />}
        </>
    );
}
