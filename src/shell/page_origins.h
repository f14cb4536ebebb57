#pragma once
// Which addresses are the application's own pages: the page scheme's
// origin, and in development builds the development server's. Only these
// may be shown in the window and call the shell.

#include <string>
#include <string_view>
#include <vector>

#include "app_config/application_config.h"

namespace vantrel::shell {

class PageOrigins {
public:
    // The page scheme's origin, plus `config`'s development address when the
    // build serves the page from it.
    explicit PageOrigins(const app_config::ApplicationConfig& config);
    explicit PageOrigins(std::vector<std::string> origins) : origins_(std::move(origins)) {}

    // Whether `uri` is absolute and has the scheme, host and port of one of
    // the origins.
    bool admits(std::string_view uri) const;

    // The address of the window's first page.
    const std::string& start_page() const { return start_page_; }

private:
    std::vector<std::string> origins_;
    std::string start_page_;
};

// Whether this build shows the page of the development server.
bool serves_development_page() noexcept;

}  // namespace vantrel::shell
