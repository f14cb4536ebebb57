// Short labels for what an agent is doing, made from a tool call's title,
// tool name, tool kind and shell command. Labels are Chinese page texts,
// shown through translate / translateMessage.
import { translate } from "../language/language";

/** Tool name → label. */
export const toolLabels: Readonly<Record<string, string>> = {
    upload_generation_reference: "上传生成参考图",
    list_generation_models: "查看生成模型",
    quote_image_generation: "查询生图消耗",
    prepare_media_generation: "选择生成参数",
    generate_video: "生成视频",
    quote_video_generation: "视频报价",
    generate_music: "生成音乐",
    quote_music_generation: "音乐报价",
    generate_image: "生成图片",
    get_generation_job: "查询生成进度",
    list_generation_jobs: "查看生成记录",
    list_skills: "查看可用技能",
    read_skill: "读取技能指导",
    get_animation_template: "读取动画参数",
    get_graphic: "读取动画",
    patch_graphic: "调整动画",
    save_graphic: "保存动画",
    preview_graphic: "预览动画",
    get_animation_scene_schema: "读取自定义动画结构",
    preview_animation_scene: "预览自定义动画",
    create_animation_scene: "创建自定义动画",
    patch_animation_scene: "修改自定义动画",
    get_project_workspace: "查看项目目录",
    list_project_files: "列出项目文件",
    read_project_file: "读取项目文件",
    write_project_file: "写入项目文件",
    doctor: "检查环境",
    list_projects: "列出项目",
    create_project: "创建项目",
    get_project: "读取项目",
    rename_project: "重命名项目",
    delete_project: "删除项目",
    import_assets: "导入素材",
    import_video: "导入视频",
    search_assets: "搜索素材",
    rename_asset: "重命名素材",
    remove_asset: "移除素材",
    set_timeline: "调整时间轴",
    split_clip: "分割片段",
    set_segments: "调整片段",
    undo: "撤销操作",
    inspect_frame: "查看画面",
    prepare_preview: "准备预览",
    get_transcript: "读取文稿",
    search_transcript: "搜索文稿",
    ingest_transcript: "导入文稿",
    transcribe_asset: "语音转写",
    generate_captions: "生成字幕",
    list_animation_templates: "查看动画模板",
    create_graphic: "创建标题画面",
    check_story_plan: "校验剪辑方案",
    apply_story_plan: "应用剪辑方案",
    suggest_silence_cuts: "检测静音片段",
    start_export: "开始导出",
    get_export: "查询导出进度",
    cancel_export: "取消导出",
    capture_cover_frame: "提取封面画面",
    set_cover: "保存封面",
    set_cover_group: "保存封面组",
    export_cover: "导出封面",
    export_cover_group: "批量导出封面",
    list_cover_templates: "浏览封面模板",
    save_cover_template: "保存我的模板",
    list_stock_providers: "检查在线素材源",
    search_online_assets: "搜索在线素材",
    import_online_asset: "导入在线素材",
    get_asset_acquisition_job: "查询素材下载进度",
    cancel_asset_acquisition_job: "取消素材下载",
    guardian_review: "操作安全审核",
    web_search: "搜索网页",
    websearch: "搜索网页",
    web_fetch: "读取网页",
    webfetch: "读取网页",
    exec_command: "运行命令",
    execute: "运行命令",
    shell: "运行命令",
    bash: "运行命令",
    write_stdin: "继续命令",
    read_file: "读取文件",
    read: "读取文件",
    write_file: "写入文件",
    write: "写入文件",
    apply_patch: "修改文件",
    edit: "修改文件",
    view_image: "查看图片",
    list_dir: "列出目录",
    grep: "搜索内容",
    glob: "查找文件",
    update_plan: "更新计划",
    todowrite: "更新计划",
    task: "委派任务",
    agent: "委派任务",
    exitplanmode: "提交计划",
    enterplanmode: "规划任务",
    askuserquestion: "询问信息",
    notebookedit: "修改笔记本",
    kill_shell: "停止命令",
    killshell: "停止命令",
    taskoutput: "读取任务结果",
    taskstop: "停止任务",
    taskcreate: "创建任务",
    taskupdate: "更新任务",
    tasklist: "查看任务列表",
    taskget: "读取任务",
};

/** Tool kind → label. */
export const toolKindLabels: Readonly<Record<string, string>> = {
    read: "读取内容",
    edit: "修改内容",
    delete: "删除内容",
    move: "移动内容",
    search: "搜索内容",
    execute: "运行命令",
    think: "分析任务",
    fetch: "获取内容",
    switch_mode: "切换模式",
    other: "执行工具",
};

/** Skill folder → the workflow it teaches. */
export const workflowLabels: Readonly<Record<string, string>> = {
    music: "配乐",
    transcription: "转写",
    voice: "配音",
    "voice-isolation": "人声增强",
    "talking-head-guide": "口播剪辑",
    "multicam-sync": "多机位同步",
    "widget-forms": "交互表单",
    "visual-analysis": "画面分析",
    "video-gen": "视频生成",
    "create-motion-graphics": "动态图形",
    "app-promo-guide": "软件宣传片",
    "digital-human": "数字人",
    "image-gen": "图像生成",
    "image-gen-codex": "图像生成",
    "shader-gen": "视频效果",
    "video-translation": "视频翻译",
    "web-browser": "网页浏览",
    "skill-creator": "技能编写",
    "product-help": "产品帮助",
};

/** The prefix of the folders of the skills this application ships, removed before the workflow look-up. */
export const skillPackPrefix = "vantrel-";

/** Table labels that a command's own label makes more precise. */
const genericLabels = new Set(["运行命令", "读取文件", "搜索内容", "查找文件"]);

const commandWords = new Set([
    "cat",
    "ls",
    "rg",
    "grep",
    "find",
    "sed",
    "awk",
    "head",
    "tail",
    "cd",
    "mkdir",
    "cp",
    "mv",
    "rm",
    "python",
    "python3",
    "node",
    "npm",
    "npx",
    "ffmpeg",
    "ffprobe",
    "git",
    "curl",
    "tar",
    "unzip",
    "sh",
    "zsh",
    "bash",
]);

const hasChinese = (text: string) => /[\u3400-\u9fff]/.test(text);

function tableKey(text: string): string {
    const lastDot = text.lastIndexOf(".");
    const lastDoubleUnderscore = text.lastIndexOf("__");
    const cut = Math.max(lastDot + 1, lastDoubleUnderscore >= 0 ? lastDoubleUnderscore + 2 : 0);
    return text.slice(cut).toLowerCase().replace(/[ -]/g, "_");
}

function tableLabel(title: string | undefined, name: string | undefined): string | undefined {
    if (name) {
        const label = toolLabels[tableKey(name)];
        if (label) return label;
    }
    return title ? toolLabels[tableKey(title)] : undefined;
}

function titleLabel(title: string, kind: string | undefined): string {
    if (/^web[ _-]?search:/i.test(title)) return "搜索网页";
    if (/^guardian[ _-]?review:/i.test(title)) return "操作安全审核";
    const word = title.match(/^["'`]*(?:\$ )?(?:\S*\/)?([A-Za-z0-9]+)(?=\s|$)/)?.[1];
    if (word && commandWords.has(word)) return "运行命令";
    if (hasChinese(title)) return translate(title);
    return (kind && toolKindLabels[kind]) || "执行工具";
}

/** The label of a tool call; never empty. */
export function toolLabel(title?: string, name?: string, kind?: string, command?: string): string {
    const found = tableLabel(title, name);
    if (found && !genericLabels.has(found)) return found;
    const fromCommand = commandLabel(command || title || "");
    if (fromCommand) return fromCommand;
    if (found) return found;
    return titleLabel(title ?? "", kind);
}

interface Token {
    text: string;
    operator: boolean;
}

const tokenPattern = /"((?:[^"\\]|\\.)*)"|'([^']*)'|(&&|\|\||[;|<>])|([^\s"';|<>]+)/g;

function tokenize(command: string): Token[] {
    return [...command.matchAll(tokenPattern)].map((match) => ({
        text: match[1] !== undefined ? match[1].replace(/\\(.)/g, "$1") : (match[2] ?? match[3] ?? match[4]),
        operator: match[3] !== undefined,
    }));
}

const fileName = (path: string) => path.slice(path.lastIndexOf("/") + 1);
const shells = new Set(["sh", "bash", "zsh", "dash"]);

/** The tokens of the command that runs, unwrapping a quoted command and `sh -c` at most twice; none when it chains commands. */
function commandTokens(command: string, unwrapped = 0): Token[] | undefined {
    if (/[\r\n]/.test(command)) return undefined;
    const tokens = tokenize(command);
    if (tokens.some((token) => token.operator)) return undefined;
    if (unwrapped < 2) {
        if (tokens.length === 1 && /\s/.test(tokens[0].text)) return commandTokens(tokens[0].text, unwrapped + 1);
        if (tokens.length > 0 && shells.has(fileName(tokens[0].text))) {
            const flag = tokens.findIndex((token, index) => index > 0 && /^-[A-Za-z]*c[A-Za-z]*$/.test(token.text));
            if (flag > 0 && flag + 1 < tokens.length) return commandTokens(tokens[flag + 1].text, unwrapped + 1);
        }
    }
    return tokens;
}

function shortName(name: string): string {
    return [...name].length > 28 ? `${[...name].slice(0, 25).join("")}…` : name;
}

function readingLabel(program: string, args: string[]): string {
    if (program === "sed" && args.some((arg) => arg.startsWith("-i"))) return "修改文件";
    const files = args.filter((arg) => !arg.startsWith("-") && (arg.includes("/") || /\.[A-Za-z]+$/.test(arg)));
    if (files.length === 1 && fileName(files[0]).toLowerCase() === "skill.md") {
        const parts = files[0].split("/");
        let folder = (parts.length > 1 ? parts[parts.length - 2] : "").toLowerCase().replace(/[ _]/g, "-");
        if (folder.startsWith(skillPackPrefix)) folder = folder.slice(skillPackPrefix.length);
        const workflow = workflowLabels[folder];
        return workflow ? `读取${translate(workflow)}工作流` : "读取技能说明";
    }
    if (program === "cat" && files.length === 1) return `读取 ${shortName(fileName(files[0]))}`;
    return "读取文件";
}

const mediaKinds: [string, Set<string>][] = [
    ["音频", new Set(["mp3", "wav", "m4a", "aac", "flac", "ogg", "opus", "aiff"])],
    ["视频", new Set(["mp4", "mov", "mkv", "webm", "avi"])],
    ["图片", new Set(["png", "jpg", "jpeg", "webp", "gif"])],
];

function findingLabel(args: string[]): string {
    const kinds = new Set<string>();
    for (const arg of args) {
        const extension = arg.match(/^\*\.([A-Za-z0-9]+)$/)?.[1]?.toLowerCase();
        if (!extension) continue;
        for (const [kind, extensions] of mediaKinds) if (extensions.has(extension)) kinds.add(kind);
    }
    if (kinds.size === 1) return `查找本机${translate([...kinds][0])}`;
    return kinds.size > 1 ? "查找本机媒体文件" : "查找本机文件";
}

const filterFlags = new Set(["-af", "-filter:a", "-filter_complex", "-lavfi", "af"]);

function ffmpegLabel(args: string[]): string {
    const filters = args.filter((_, index) => index > 0 && filterFlags.has(args[index - 1]));
    const anyFilter = (pattern: RegExp) => filters.some((filter) => pattern.test(filter));
    if (anyFilter(/volumedetect|astats/)) return "检测音频响度";
    if (anyFilter(/loudnorm/)) return args.includes("null") ? "检测音频响度" : "调整音频响度";
    if (anyFilter(/amix/)) return "混合音轨";
    if (anyFilter(/afade/)) return "设置音频淡入淡出";
    return "处理媒体文件";
}

function curlLabel(args: string[]): string {
    if (args.some((arg) => arg === "-I" || arg === "--head")) return "检查下载链接";
    const saves = args.some((arg) => ["-o", "-O", "--output", "--remote-name"].includes(arg));
    const sends = args.some((arg) => ["-X", "--request", "-d", "--data", "--upload-file", "-T"].some((flag) => arg.startsWith(flag)));
    return saves && !sends ? "下载文件" : "请求网络资源";
}

/** The label of a shell command, or undefined when it has none (chained commands, unknown programs). */
export function commandLabel(command: string): string | undefined {
    const tokens = commandTokens(command);
    if (!tokens || tokens.length === 0) return undefined;
    const program = fileName(tokens[0].text);
    const args = tokens.slice(1).map((token) => token.text);
    switch (program) {
        case "cat":
        case "head":
        case "tail":
        case "sed":
            return readingLabel(program, args);
        case "find":
            return args.some((arg) => ["-delete", "-exec", "-execdir"].includes(arg)) ? undefined : findingLabel(args);
        case "rg":
            return args.includes("--files") || (args[0] === "files" && args.includes("g")) ? findingLabel(args) : "搜索文件内容";
        case "ls":
            return "查看文件列表";
        case "grep":
            return "搜索文件内容";
        case "ffprobe":
            return "检查媒体信息";
        case "ffmpeg":
            return ffmpegLabel(args);
        case "curl":
            return curlLabel(args);
        case "python":
        case "python2":
        case "python3":
            return "运行 Python 脚本";
        case "node":
            return "运行 JavaScript 脚本";
        case "mkdir":
            return "创建文件夹";
        case "cp":
            return "复制文件";
        case "mv":
            return "移动文件";
        case "pwd":
            return "查看工作目录";
        default:
            return undefined;
    }
}
