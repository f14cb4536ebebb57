#pragma once
// The browser login to the cloud service and the account state. A login
// asks the service for a request, the user approves it on the service's
// connect page, and polling then hands over the token, which is stored and
// cached. At most one login is pending per process.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::online {

// {url, code, expiresAt}: the connect page to open ("/zh" for the exact
// locale "zh"), the code the page shows, and when the request ends. The new
// login replaces a pending one.
Task<Result<Json>> start_cloud_login(std::string ui_locale);
// {"pending": true} until approved, then the account state.
Task<Result<Json>> poll_cloud_login();
// Ends the login at the service (when a token exists) and here.
Task<Result<Json>> disconnect_cloud_account();
// Reads a stored login again (another process may have made it), then
// answers the account state.
Task<Result<Json>> refresh_cloud_login();
// {url, connected: false} without a token; else the service's account data
// with url and connected set.
Task<Result<Json>> cloudAccount();

// "官网授权已通过，但无法保存登录状态，请重试：" and the cause's message.
Error make_login_save_failed_error(const Error& cause);

}  // namespace vantrel::online
