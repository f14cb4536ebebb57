#pragma once
// The permission requests of all running turns that wait for the user's
// answer, keyed by token. The table's mutex is held for one lookup, insert
// or removal, never across a wait; the answer travels to the waiting message
// loop through the entry's one-shot slot.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/oneshot_channel.h"
#include "base/result.h"

namespace vantrel::agent {

// The chosen option id, or nothing for a cancellation.
using PermissionAnswerSender = OneShotSender<std::optional<std::string>>;
using PermissionAnswerReceiver = OneShotReceiver<std::optional<std::string>>;

struct PendingPermission {
    std::string project_id;
    std::vector<std::string> option_ids;  // the options whose "optionId" is a text
    PermissionAnswerSender answer;
};

void insert_pending_permission(const std::string& token, PendingPermission pending);
// Whether the token was still pending. Its slot closes without an answer.
bool remove_pending_permission(const std::string& token);
// Every entry of the project, when its turn ends: a late answer finds nothing.
void remove_project_permissions(std::string_view project_id);

// The user's answer: "授权请求已经结束" for a token that is not pending,
// "无效授权选项" for an option that was not offered (the request stays
// pending). Without an option id the answer is a cancellation.
Result<void> respond_permission(std::string_view token, std::optional<std::string> option_id);

// The front-end operation: "token" a required text, "optionId" used when it
// is a text. Answers null.
Result<Json> respond_permission_operation(const Json& arguments);

}  // namespace vantrel::agent
