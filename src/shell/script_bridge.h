#pragma once
// The page's way to the shell: a user script, run at document start of the
// top frame, that defines `window.__VANTREL_SHELL__` over the script-message
// handler "vantrel", whose replies resolve or reject the page's promises.

#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

namespace vantrel::shell {

class MainWindow;

inline constexpr const char* kScriptMessageHandler = "vantrel";

// The user script's text: the invoke key, then the page scripts in order.
std::string bridge_user_script(std::string_view invoke_key, const std::vector<std::string_view>& page_scripts);

// Adds the user script and the handler to `manager`; each message goes to
// `window.dispatch` with a reply that may be answered from any thread.
void install_script_bridge(WebKitUserContentManager* manager, MainWindow& window, const std::string& user_script);

}  // namespace vantrel::shell
