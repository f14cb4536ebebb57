/*
 * Checks which addresses PageOrigins admits, first against a fixed list of two origins, then
 * against the application's own configuration, whose result depends on whether the build serves
 * the development page.
 */
#include <gtest/gtest.h>

#include "shell/page_origins.h"

namespace vantrel::shell {
namespace {

TEST(PageOrigins, OnlyTheApplicationsOwnOriginIsAdmitted) {
    const PageOrigins origins(std::vector<std::string>{"vantrel://localhost", "http://localhost:1420"});
    struct Case {
        const char* uri;
        bool admitted;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"vantrel://localhost/", true},
             {"vantrel://localhost/index.html?x=1#y", true},
             {"VANTREL://LOCALHOST/", true},
             {"vantrel://localhost:80/", false},
             {"vantrel://other/", false},
             {"vantrel-media://asset/p/source/a", false},
             {"http://localhost:1420/", true},
             {"http://localhost:1421/", false},
             {"https://localhost:1420/", false},
             {"http://127.0.0.1:1420/", false},
             {"about:blank", false},
             {"data:text/html,x", false},
             {"", false},
             {"/index.html", false},
         })
        EXPECT_EQ(origins.admits(c.uri), c.admitted) << c.uri;
}

TEST(PageOrigins, TheWindowStartsOnThePageScheme) {
    const PageOrigins origins(app_config::application_config());
    EXPECT_EQ(origins.start_page(), serves_development_page() ? "http://localhost:1420" : "vantrel://localhost/");
    // The application's own scheme is admitted in both kinds of build, the development address
    // only where it is served.
    EXPECT_TRUE(origins.admits("vantrel://localhost/index.html"));
    EXPECT_EQ(origins.admits("http://localhost:1420/"), serves_development_page());
}

}  // namespace
}  // namespace vantrel::shell
