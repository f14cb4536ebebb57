/*
 * Opens a new or stored session and makes it the current one of the server state.
 * `open_builtin_session` first refuses if a request is running, then validates the project and the
 * MCP entry, builds the session object with its file path, saves it, and publishes it last. Each
 * step returns early on failure, so the state's pointer is replaced only once everything before it
 * has succeeded. The helpers touch no shared state; the lock on it is held by the opening function
 * throughout.
 */
#include "builtin_agent/builtin_session_open.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "base/executable_path.h"
#include "base/files.h"
#include "base/uuid.h"
#include "builtin_agent/hosted_agent_identity.h"
#include "online/uuid_check.h"
#include "store/agent_workspace.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::builtin_agent {

namespace {

namespace fs = std::filesystem;

// Resolves symbolic links and relative parts, so two spellings of one file compare equal. The path
// must exist, otherwise the system's error comes back.
Result<fs::path> canonical_path(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    if (error) return Error::from_errno(error.value());
    return resolved;
}

// The one entry must start this very executable as the served project's
// tool server; the turn starts its own, so nothing else of it is used.
Result<void> check_project_mcp_servers(const Json& request, const std::string& project_id) {
    const Json* servers = json_member(request, "mcpServers");
    if (!servers || !servers->is_array()) return Error("缺少项目 MCP 配置");
    if (servers->size() != 1) return Error("内置 Agent 只连接当前项目的 Vantrel MCP");
    const Json& entry = servers->front();
    const std::string* command = json_string_member(entry, "command");
    if (!command) return Error("MCP 程序缺失");
    const fs::path resolved_command = TRY(canonical_path(*command));
    // Both sides are made canonical before comparing; an executable started through a link would
    // otherwise differ from its real path.
    const fs::path resolved_self = TRY(canonical_path(TRY(read_current_executable_path())));
    if (resolved_command != resolved_self) return Error("MCP 程序不是当前 Vantrel");
    const Json* args = json_member(entry, "args");
    if (!args || !json_values_equal(*args, Json::array({"mcp", "--project", project_id})))
        return Error("MCP 必须绑定当前项目");
    return ok();
}

// Parses the project id before it becomes part of a path. The mode is set after creation, so a
// folder that already existed is narrowed to owner access as well.
Result<fs::path> prepare_sessions_folder(const std::string& project_id) {
    const std::string id = TRY(store::parse_project_id(project_id));
    const fs::path folder = TRY(store::agent_workspace_dir(id)) / "viz" / "sessions";
    TRY(create_folder_with_parents(folder));
    if (::chmod(folder.c_str(), 0700) != 0) return Error::from_errno(errno);
    return folder;
}

// A file that decodes properly is still refused when its project or identity differs, because its
// history belongs to another context.
Result<SavedSession> load_saved_session(const fs::path& file, const std::string& project_id) {
    const std::string text = TRY(read_file_bytes(file));
    SavedSession saved = TRY(decode_saved_session(text));
    if (saved.project_id != project_id || !json_values_equal(saved.identity, build_builtin_agent_identity()))
        return Error("会话与当前项目或模型不一致");
    return saved;
}

SavedSession new_saved_session(const std::string& project_id) {
    SavedSession saved;
    saved.project_id = project_id;
    saved.identity = build_builtin_agent_identity();
    return saved;
}

}  // namespace

Result<std::shared_ptr<const std::string>> open_builtin_session(BuiltinAgentServerState& state,
                                                                const std::string& project_id, const Json& request,
                                                                const std::optional<std::string>& load_id) {
    std::lock_guard state_lock(state.mutex);
    // Replacing the session during a running request would leave that turn writing to a session
    // that is no longer the current one.
    if (state.active) return Error("请先停止当前对话");
    TRY(store::read_project_document(project_id));
    TRY(check_project_mcp_servers(request, project_id));
    std::string session_id;
    if (load_id) {
        // The id comes from the client and becomes a file name, so it has to pass the UUID check
        // before the path is built.
        TRY(online::require_uuid(*load_id));
        session_id = *load_id;
    } else {
        session_id = new_uuid_v4();
    }
    const fs::path folder = TRY(prepare_sessions_folder(project_id));
    auto session = std::make_shared<BuiltinSession>();
    session->path = folder / (session_id + ".json");
    session->saved = load_id ? TRY(load_saved_session(session->path, project_id)) : new_saved_session(project_id);
    session->id = std::make_shared<const std::string>(std::move(session_id));
    {
        // No other thread can reach this session yet; the lock is taken because
        // `save_builtin_session` requires its caller to hold it.
        std::lock_guard session_lock(session->mutex);
        TRY(save_builtin_session(*session));
    }
    state.session = session;
    return session->id;
}

}  // namespace vantrel::builtin_agent
