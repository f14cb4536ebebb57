// The update dialog's texts for each phase (page texts, translated where shown).

export const phaseTexts: Readonly<Record<string, string>> = {
    idle: "检查更新",
    checking: "正在检查更新…",
    current: "已是最新版本",
    available: "发现新版本",
    downloading: "正在下载更新…",
    ready: "更新已下载",
    installing: "正在安装更新…",
    error: "检查更新失败",
};
