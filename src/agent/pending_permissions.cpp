/*
 * Keeps one process-wide table through which a user's answer, arriving on any thread, reaches the
 * loop waiting for it. Whoever takes an entry out under the mutex owns its sender, so a token is
 * answered or withdrawn once, not both.
 */
#include "agent/pending_permissions.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "base/json_fields.h"

namespace vantrel::agent {

namespace {

struct PendingTable {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, PendingPermission, std::less<>> entries;
};

PendingTable& pending_table() {
    // Never deleted, so the table stays usable while other statics are destroyed at exit.
    static PendingTable* const table = new PendingTable();
    return *table;
}

}  // namespace

void insert_pending_permission(const std::string& token, PendingPermission pending) {
    PendingTable& table = pending_table();
    const std::lock_guard lock(table.mutex);
    table.entries.insert_or_assign(token, std::move(pending));
}

bool remove_pending_permission(const std::string& token) {
    // Declared before the lock and therefore destroyed after it: the sender's destructor runs with
    // the mutex free.
    std::optional<PendingPermission> removed;  // closed outside the lock
    PendingTable& table = pending_table();
    const std::lock_guard lock(table.mutex);
    const auto found = table.entries.find(token);
    if (found == table.entries.end()) return false;
    removed.emplace(std::move(found->second));
    table.entries.erase(found);
    return true;
}

void remove_project_permissions(std::string_view project_id) {
    PendingTable& table = pending_table();
    const std::lock_guard lock(table.mutex);
    std::erase_if(table.entries, [&](const auto& entry) { return entry.second.project_id == project_id; });
}

Result<void> respond_permission(std::string_view token, std::optional<std::string> option_id) {
    PendingTable& table = pending_table();
    const std::lock_guard lock(table.mutex);
    const auto found = table.entries.find(token);
    if (found == table.entries.end()) return Error("授权请求已经结束");
    const auto& offered = found->second.option_ids;
    // Checked before anything is taken out. With "a" and "b" offered, "c" fails and the entry
    // stays, so the user can still choose; no option id skips the check.
    if (option_id && std::find(offered.begin(), offered.end(), *option_id) == offered.end()) {
        return Error("无效授权选项");
    }
    // The sender is moved out first because erase destroys the entry.
    PermissionAnswerSender answer = std::move(found->second.answer);
    table.entries.erase(found);
    // Nobody may wait any more: the answer is then simply dropped.
    answer.send(std::move(option_id));
    return {};
}

Result<Json> respond_permission_operation(const Json& arguments) {
    const std::string_view token = TRY(require_string_field(arguments, "token"));
    // A missing "optionId" and one that is not a text, such as 5, both become a cancellation.
    const std::string* option_id = json_string_member(arguments, "optionId");
    TRY(respond_permission(token, option_id != nullptr ? std::optional<std::string>(*option_id) : std::nullopt));
    return Json();
}

}  // namespace vantrel::agent
