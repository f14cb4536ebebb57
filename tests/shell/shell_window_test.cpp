/*
 * Runs the shell as a child process and checks it from both sides: scripts evaluated in its page,
 * and requests that make the harness emit, send, resize, reload or close. Each test makes its
 * temporary home before the ShellHarness, because the constructor starts the process. Bridge calls
 * go through invoke, which turns a rejection into a value, so refusals are compared like answers.
 * Where something happens later, the tests wait for a condition in the page or poll from here.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/runtime.h"
#include "desktop/native_call_dispatcher.h"
#include "net/test_seams.h"
#include "tests/shell/page_calls.h"
#include "tests/shell/shell_harness.h"
#include "tests/support/desktop/slow_export.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(ShellWindow, TheBridgeAnswersCallsAndRejectsWithPlainTexts) {
    TempHome home;
    ShellHarness shell;
    const Json view = shell.eval(invoke("native_call", native_call("bootstrap")));
    ASSERT_EQ(view[0], "resolved") << view;
    EXPECT_TRUE(view[1]["mediaBaseUrl"].get<std::string>().starts_with("http://127.0.0.1:")) << view;
    EXPECT_EQ(view[1]["appVersion"], "0.10.15");
    EXPECT_EQ(view[1]["projects"], Json::array());

    // A JSON bridge has one number kind: 7.5 is the page's non-integer revision.
    EXPECT_EQ(shell.eval(invoke("native_call", native_call("setTimeline", {{"id", "x"}, {"revision", 7.5}}))),
              (Json{"string", "版本无效"}));
    EXPECT_EQ(shell.eval(invoke("no_such_command", Json::object())),
              (Json{"string", "command no_such_command not found"}));
    // Three kinds of refusal are told apart by text: an unknown command, a plugin command the ACL
    // forbids, and one that has no offer on this platform.
    EXPECT_EQ(shell.eval(invoke("plugin:window|maximize", Json::object())),
              (Json{"string", "plugin:window|maximize not allowed by ACL"}));
    EXPECT_EQ(shell.eval(invoke("plugin:updater|check", Json::object())),
              (Json{"string", "plugin:updater|check not allowed by ACL"}));
    EXPECT_EQ(shell.eval(invoke("plugin:app|version", Json::object())),
              (Json{"string", "plugin:app|version is not offered on this platform"}));
    // The invoke key left the page with the interface: a message without it
    // is refused.
    const Json forged = shell.eval(
        "try { await window.webkit.messageHandlers.vantrel.postMessage({invokeKey: 'guess', command: 'native_call',"
        " args: {operation: 'bootstrap', args: {}}}); return 'resolved'; } catch (failure) {"
        " return [window.__VANTREL_INVOKE_KEY__ === undefined, String(failure.message || failure)]; }");
    // The leading true says the key is no longer on window. Had the message been accepted, the
    // script would have returned the plain string 'resolved' and the comparison would fail.
    EXPECT_EQ(forged, (Json{true, "native_call refused: the invoke key does not match"}));
    EXPECT_EQ(shell.finish().status, 0);
}

// Test builds show the page's console (WebKit writes it to the program's
// standard error); other builds keep it to themselves.
TEST(ShellWindow, TestBuildsShowThePagesConsole) {
    if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    TempHome home;
    ShellHarness shell;
    // The console text is complete only once the process has ended, so it is looked for in the
    // finished program's error output.
    const Finished finished = shell.finish();
    EXPECT_EQ(finished.status, 0);
    EXPECT_NE(finished.err.find("CONSOLE LOG shell test page ready"), std::string::npos) << finished.err;
}

// Every member's path ("/projects/0/id"), objects' members in their order.
void collect_member_paths(const Json& value, const std::string& path, Json& paths) {
    // A parent's path comes before those of its members, and array positions show up only inside
    // deeper paths: {"a": [{"b": 1}], "c": 2} gives "/a", "/a/0/b", "/c". Plain values add
    // nothing.
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            paths.push_back(path + "/" + key);
            collect_member_paths(member, path + "/" + key, paths);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collect_member_paths(value[i], path + "/" + std::to_string(i), paths);
    }
}

Json member_paths(const Json& value) {
    Json paths = Json::array();
    collect_member_paths(value, "", paths);
    return paths;
}

// The same paths of a call's answer, taken in the page: only arrays come
// back, whose order no copy changes.
std::string page_member_paths(const std::string& operation, const Json& args) {
    // Must walk in the same order as collect_member_paths, or equal answers would compare as
    // different. The check of value before typeof keeps null out, since its typeof is 'object'
    // too. Object.entries puts integer-like keys first, so this comparison suits only objects
    // without such keys.
    return "const paths = [];"
           "const collect = (value, path) => {"
           "  if (Array.isArray(value)) value.forEach((item, i) => collect(item, `${path}/${i}`));"
           "  else if (value && typeof value === 'object')"
           "    for (const [key, member] of Object.entries(value)) { paths.push(`${path}/${key}`);"
           " collect(member, `${path}/${key}`); }"
           "};"
           "collect(await window.__VANTREL_SHELL__.invoke('native_call', " +
           js(native_call(operation, args)) + "), '');"
           "return paths;";
}

TEST(ShellWindow, AnswersReachThePageWithTheirMembersInOrder) {
    TempHome home;
    ShellHarness shell;
    const Json created = shell.eval(invoke("native_call", native_call("createProject", {{"name", "Order"}})));
    ASSERT_EQ(created[0], "resolved") << created;
    const Json settings{{"settings", {{"kimiPath", "/opt/kimi/kimi"}}}};
    // Each operation runs twice, first through the page and then in this process, so only
    // operations whose answer has the same members the second time belong in this list.
    for (const auto& [operation, args] : std::vector<std::pair<std::string, Json>>{
             {"bootstrap", Json::object()}, {"updateStatus", Json::object()}, {"saveSettings", settings}}) {
        const Json in_page = shell.eval(page_member_paths(operation, args));
        // The core's own answer, made in this process over the same data.
        const Json expected = member_paths(MUST(block_on(desktop::dispatch_native_call_operation(operation, args))));
        // Keeps two empty or nearly empty lists from passing as equal.
        EXPECT_GT(expected.size(), 5u) << operation;
        EXPECT_EQ(in_page, expected) << operation;
    }
}

TEST(ShellWindow, EventsEmittedOnARuntimeThreadArriveInOrder) {
    TempHome home;
    ShellHarness shell;
    // The listener is awaited before the emit request goes out; events sent earlier would have no
    // one to receive them.
    EXPECT_EQ(shell.eval("await window.listenTo('tick'); return true;"), true);
    EXPECT_EQ(shell.call(Json{{"emit", {{"event", "tick"}, {"count", 100}}}})["ok"], 100);
    // Waits for at least 100 and returns all that came, so a repeated event shows up as a
    // difference from 0 to 99.
    const Json received = shell.eval(once("window.received.length >= 100", "window.received.map((e) => e.n)"));
    Json expected = Json::array();
    for (int n = 0; n < 100; ++n) expected.push_back(n);
    EXPECT_EQ(received, expected);
}

TEST(ShellWindow, AChannelCarriesMessagesUntilThePageIsReloaded) {
    TempHome home;
    ShellHarness shell;
    const Json kept = shell.eval(
        "const channel = new window.__VANTREL_SHELL__.Channel();"
        "channel.onmessage = (message) => window.received.push(message);"
        "return await window.__VANTREL_SHELL__.invoke('harness_keep_channel', {channel});");
    // This is the shell's number for the channel, which the send requests below use to address it.
    ASSERT_TRUE(kept.is_number_unsigned()) << kept;
    const Json sent = shell.call(Json{{"send", {{"channel", kept}, {"message", {{"hello", "page"}}}}}});
    EXPECT_EQ(sent["ok"], true);
    EXPECT_EQ(shell.eval(once("window.received.length > 0", "window.received")),
              (Json::array({Json{{"hello", "page"}}})));

    shell.call(Json{{"reload", true}});
    // Waits for the new page to report itself, so that the script below does not run in the old
    // one.
    shell.tagged("loaded");
    // The channel ended with its page, so the send reports false although the number was valid
    // before the reload.
    EXPECT_EQ(shell.call(Json{{"send", {{"channel", kept}, {"message", 2}}}})["ok"], false);
    // The new page's first callback has the old channel's number: it hears nothing.
    EXPECT_EQ(shell.eval("await window.listenTo('other'); return window.received;"), Json::array());
}

struct ImportedAsset {
    std::string base;  // the media server's base URL
    std::string project;
    std::string asset;
};

// Imports the clip as a new project and gathers what a media address is built from. The base URL
// comes from a second call, bootstrap. A failed import is noted with EXPECT, because ASSERT works
// only in functions that return void.
ImportedAsset import_clip(ShellHarness& shell, const fs::path& clip) {
    const Json project = shell.eval(invoke(
        "native_call",
        native_call("tool", {{"name", "import_video"}, {"arguments", {{"path", clip.string()}}}})));
    EXPECT_EQ(project[0], "resolved") << project;
    const Json view = shell.eval(invoke("native_call", native_call("bootstrap")));
    return {view[1].value("mediaBaseUrl", ""), project[1].value("id", ""),
            project[1]["assets"][0].value("id", "")};
}

TEST(ShellWindow, ThePolicyRefusesInlineScriptsAndFetchesWhileMediaLoads) {
    TempHome home;
    TempDir media;
    const fs::path clip = make_video_clip(media.path() / "clip.mp4");
    ShellHarness shell;
    const ImportedAsset imported = import_clip(shell, clip);
    // Both routes to the media share one path layout, base/project/kind/asset, so the same asset
    // can be asked for over HTTP and through the page's media scheme.
    auto url = [&](const std::string& base, const std::string& kind) {
        return base + "/" + imported.project + "/" + kind + "/" + imported.asset;
    };
    const Json loads = shell.eval(
        "return [await loadImage(" + js(url(imported.base, "thumbnail")) + "), await loadVideo(" +
        js(url(imported.base, "source")) + "), await tryFetch(" + js(url(imported.base, "thumbnail")) +
        "), await loadImage(" + js(url("vantrel-media://asset", "thumbnail")) + "), window.inlineScriptRan === true];");
    // In order: thumbnail over HTTP, video over HTTP, fetch of that same thumbnail, thumbnail
    // through the media scheme, and whether the inline script ran. The thumbnail that loads as an
    // image is refused to fetch, so the refusal comes from the kind of request, not the address.
    EXPECT_EQ(loads, (Json{"loaded", "loaded", "refused", "loaded", false}));
    const Json violations = shell.eval("return window.policyViolations;");
    // The inline script is reported under script-src-elem and the fetch under connect-src. Looking
    // for each by name leaves room for other reports and any order.
    EXPECT_NE(std::find(violations.begin(), violations.end(), "script-src-elem"), violations.end()) << violations;
    EXPECT_NE(std::find(violations.begin(), violations.end(), "connect-src"), violations.end()) << violations;
}

TEST(ShellWindow, TheViewStaysOnTheApplicationsOwnPage) {
    TempHome home;
    ShellHarness shell;
    const Json view = shell.eval(invoke("native_call", native_call("bootstrap")));
    const std::string elsewhere = view[1].value("mediaBaseUrl", "") + "/elsewhere";
    // Tries a new window and a navigation, then gives the navigation a second to take effect. The
    // marker lives in the page's global object, so 42 is still there only if the page was not
    // replaced.
    const Json after = shell.eval("window.marker = 42; const opened = window.open(" + js(elsewhere) +
                                  "); location.href = " + js(elsewhere) +
                                  "; await new Promise((r) => setTimeout(r, 1000));"
                                  "return [location.href, window.marker, opened];");
    EXPECT_EQ(after, (Json{"vantrel://localhost/", 42, nullptr}));
}

TEST(ShellWindow, TheWindowRefusesASizeBelowItsMinimum) {
    TempHome home;
    ShellHarness shell;
    // A resize may take effect after its request is answered, so this polls until the size differs
    // from `before`. Each step must therefore aim at a size unlike the last one; otherwise the
    // wait runs its full 20 seconds and fails.
    auto size_once = [&](const Json& before) {
        Json size;
        EXPECT_TRUE(poll_until([&] { return (size = shell.call(Json{{"size", true}})["ok"]) != before; },
                               std::chrono::seconds(20)));
        return size;
    };
    const Json first = shell.call(Json{{"size", true}})["ok"];
    shell.call(Json{{"resize", {1200, 800}}});
    const Json allowed = size_once(first);
    EXPECT_EQ(allowed, (Json{1200, 800}));
    // Both sides are below the minimum, so the window goes from 1200 by 800 to 1100 by 760 and
    // stops there, not at 800 by 600.
    shell.call(Json{{"resize", {800, 600}}});
    EXPECT_EQ(size_once(allowed), (Json{1100, 760}));
}

TEST(ShellWindow, ClosingTheWindowDuringAnExportCancelsItAndEndsTheProcess) {
    SlowExportSetup setup;
    ShellHarness shell;
    const ImportedAsset imported = import_clip(shell, setup.clip);
    // Listening starts before the export does, so that no early progress event is missed.
    EXPECT_EQ(shell.eval("await window.listenTo('job-progress'); return true;"), true);
    const fs::path output = setup.media.path() / "out.mp4";
    const Json started = shell.eval(invoke(
        "native_call", native_call("tool", {{"name", "start_export"},
                                            {"arguments", {{"projectId", imported.project},
                                                           {"outputPath", output.string()}}}})));
    ASSERT_EQ(started[0], "resolved") << started;
    const std::string job_id = started[1]["id"];
    // FFmpeg reports progress: it runs.
    EXPECT_EQ(shell.eval(once("window.received.some((job) => job.status === 'running' && job.progress > 0)", "true")),
              true);

    // Sent without waiting for an answer, since the process is expected to end.
    shell.send(Json{{"close", true}});
    // The input stays open, so the exit has to come from closing the window and not from the end
    // of the requests.
    const Finished finished = shell.finish(false);
    EXPECT_EQ(finished.status, 0);
    // Read after the process has ended, so the cancelled status must have reached the disk before
    // the exit.
    const Json job = MUST(read_json_file(setup.home.data_dir() / "jobs" / (job_id + ".json")));
    EXPECT_EQ(job["status"], "cancelled") << job;
    // Shows that an FFmpeg did start; without this, the check that all are gone could pass with
    // none ever run.
    EXPECT_FALSE(setup.ffmpeg.pids().empty());
    EXPECT_TRUE(poll_until([&] { return setup.ffmpeg.all_gone(); }))
        << "an FFmpeg outlived the window";
}

}  // namespace
}  // namespace vantrel::testing
