// The window's services under Xvfb: the menu bar, the file dialogs answered
// by keyboard, the clipboard, the window gestures the page asks for.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/write_file.h"
#include "tests/shell/page_calls.h"
#include "tests/shell/shell_harness.h"
#include "tests/shell/x_session.h"
#include "tests/support/media_files.h"
#include "tests/support/poll_until.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Holds only the texts that change with the language; the first menu's title and the action names
// are the same in both and stand in menu_bar. kEnglish and kChinese fill the fields by position,
// so the field order here must match theirs.
struct MenuTexts {
    const char* about;
    const char* check;
    const char* hide;
    const char* quit;
    const char* edit;
    const char* undo;
    const char* redo;
    const char* cut;
    const char* copy;
    const char* paste;
    const char* select_all;
};

Json item(const char* label, const char* action) { return {{"label", label}, {"action", action}}; }

// Builds the value the harness reports under "bar": an array of menus, each with a title and its
// sections, each section an array of items. The whole value is compared, so an item in another
// section or a changed action name fails as much as a wrong label.
Json menu_bar(const MenuTexts& t) {
    return Json::array(
        {{{"title", "vantrel"},
          {"sections", Json::array({Json::array({item(t.about, "app.about"), item(t.check, "app.check-update")}),
                                    Json::array({item(t.hide, "app.hide"), item(t.quit, "app.quit")})})}},
         {{"title", t.edit},
          {"sections", Json::array({Json::array({item(t.undo, "app.undo"), item(t.redo, "app.redo")}),
                                    Json::array({item(t.cut, "app.cut"), item(t.copy, "app.copy"),
                                                 item(t.paste, "app.paste"), item(t.select_all, "app.select-all")})})}}});
}

const MenuTexts kEnglish{"About vantrel", "Check for Updates…", "Hide vantrel", "Quit vantrel", "Edit", "Undo",
                         "Redo", "Cut", "Copy", "Paste", "Select All"};
const MenuTexts kChinese{"关于 vantrel", "检查更新…", "隐藏 vantrel", "退出 vantrel", "编辑", "撤销",
                         "重做", "剪切", "复制", "粘贴", "全选"};

// Answers a pair: "resolved" and the result, here null, or "string" and the message when the
// language is refused.
Json set_language(ShellHarness& shell, const std::string& language) {
    return shell.eval(invoke("native_call", native_call("setInterfaceLanguage", {{"language", language}})));
}

TEST(WindowServices, TheMenuBarFollowsTheInterfaceLanguageAndItsOwnItemsReachThePage) {
    TempHome home;
    ShellHarness shell;
    auto installed = [&] { return shell.call(Json{{"menu", true}})["ok"]; };
    const Json start = installed();
    EXPECT_EQ(start["bar"], menu_bar(kEnglish));
    // Only Quit has a shortcut: the page keeps Ctrl+Z, X, C, V and A.
    EXPECT_EQ(start["shortcuts"], (Json{{"app.quit", {"<Primary>q"}}}));

    EXPECT_EQ(start["shown"], (Json{"vantrel", kEnglish.edit}));

    // The window's own menu bar follows each new menu, not only the model.
    EXPECT_EQ(set_language(shell, "zh"), (Json{"resolved", nullptr}));
    EXPECT_EQ(installed()["bar"], menu_bar(kChinese));
    EXPECT_EQ(installed()["shown"], (Json{"vantrel", kChinese.edit}));
    // The refused code is tried while the menu is Chinese: a fall back to English would then show
    // in the next check, which expects the Chinese bar unchanged.
    EXPECT_EQ(set_language(shell, "zh-CN"), (Json{"string", "Invalid interface language"}));
    EXPECT_EQ(installed()["bar"], menu_bar(kChinese));
    EXPECT_EQ(set_language(shell, "en"), (Json{"resolved", nullptr}));
    EXPECT_EQ(installed()["bar"], menu_bar(kEnglish));
    EXPECT_EQ(installed()["shown"], (Json{"vantrel", kEnglish.edit}));

    // The callbacks registered here push a word for each event. The nulls in the list expected
    // below are the second entry each event leaves, so two actions make four entries and their
    // order shows that "about" came first.
    EXPECT_EQ(shell.eval("await window.listenTo('show-about'); await window.listenTo('check-update');"
                         "window.__VANTREL_SHELL__.listen('show-about', () => window.received.push('about'));"
                         "window.__VANTREL_SHELL__.listen('check-update', () => window.received.push('check'));"
                         "return true;"),
              true);
    // The harness takes the action without the "app." that the menu items carry.
    shell.call(Json{{"action", "about"}});
    shell.call(Json{{"action", "check-update"}});
    EXPECT_EQ(shell.eval(once("window.received.length >= 4", "window.received")),
              (Json{nullptr, "about", nullptr, "check"}));
}

TEST(WindowServices, CopyFromThePageFillsTheClipboardSelection) {
    TempHome home;
    ShellHarness shell;
    // The empty text must replace "hello" rather than be ignored; the last one carries non-ASCII
    // characters, quotes and a line break through the JSON, the script and the clipboard.
    for (const std::string text : {"hello", "", "剪辑 ✓ \"quoted\"\nsecond line"}) {
        EXPECT_EQ(shell.eval(invoke("native_call", native_call("copy", {{"text", text}}))), (Json{"resolved", nullptr}));
        // An X selection is served by the program that owns it, so the shell must still be running
        // when xclip asks. xclip adds no line end of its own, which lets the output be compared
        // exactly.
        const Finished pasted = run_program({"-o", "-selection", "clipboard"}, "/usr/bin/xclip");
        EXPECT_EQ(pasted.status, 0) << pasted.err;
        EXPECT_EQ(pasted.out, text);
    }
}

bool is_file_chooser(const Json& window) { return window["type"] == "GtkFileChooserDialog"; }

void expect_modal_over_main(const Json& dialog) {
    EXPECT_EQ(dialog["modal"], true) << dialog;
    EXPECT_EQ(dialog["transientForMain"], true) << dialog;
}

// A short settling pause after each key that changes what has the focus:
// keys typed before GTK moved it there would go to the widget before.
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

// Activation is a request to the window manager, so a test that calls this needs a WindowManager.
// --sync waits for the window to become active, and the pause covers the focus moving to a widget
// inside it.
void focus(const Json& window) {
    xdotool({"windowactivate", "--sync", std::to_string(window["xid"].get<std::uint64_t>())});
    settle();
}

// For keys that more typing follows. The last key of an exchange goes through xdotool directly,
// because the test then waits for its outcome instead.
void press(const std::string& keys) {
    xdotool({"key", keys});
    settle();
}

// Pastes `text` into the focused entry of `window` and waits until the entry
// holds it. Typing key by key would make the entry complete against the
// folder after every key, which takes minutes on a crowded /tmp; one paste
// completes once. The text reaches the clipboard through the page's own copy.
void type_into(ShellHarness& shell, const Json& window, const std::string& text) {
    ASSERT_EQ(shell.eval(invoke("native_call", native_call("copy", {{"text", text}}))), (Json{"resolved", nullptr}));
    press("ctrl+v");
    const Json typed = wait_for_window(shell, [&](const Json& w) {
        return w["xid"] == window["xid"] && w.value("entryText", "") == text;
    });
    EXPECT_FALSE(typed.is_null()) << "the entry never held " << text;
    settle();
}

TEST(WindowServices, TheMediaImportDialogIsAnsweredByKeyboardWhateverTheExtensionsCase) {
    TempHome home;
    TempDir media;
    const fs::path clip = make_video_clip(media.path() / "CLIP.MP4");
    // Declared before the shell, so Openbox is ready before the window opens and, as locals go in
    // reverse order, outlives the harness.
    WindowManager window_manager;
    ShellHarness shell;
    const Json project = shell.eval(invoke("native_call", native_call("createProject", {{"name", "Dialogs"}})));
    ASSERT_EQ(project[0], "resolved") << project;
    const Json import_args{{"id", project[1]["id"]}, {"revision", project[1]["revision"]}};

    // Started rather than evaluated: the call does not answer until the dialog is closed, and the
    // test itself has to close it. The number returned collects the answer later.
    const std::uint64_t pending = shell.start(Json{{"eval", invoke("native_call", native_call("importAssets", import_args))}});
    const Json dialog = wait_for_window(shell, [](const Json& w) { return w["title"] == "Import project media"; });
    ASSERT_TRUE(is_file_chooser(dialog)) << dialog;
    expect_modal_over_main(dialog);
    focus(dialog);
    // Ctrl+L makes GTK's file chooser show an entry for a typed path.
    press("ctrl+l");
    type_into(shell, dialog, clip.string());
    xdotool({"key", "Return"});
    const Json imported = shell.answer(pending);
    ASSERT_EQ(imported["ok"][0], "resolved") << imported;
    const Json& assets = imported["ok"][1]["assets"];
    ASSERT_EQ(assets.size(), 1u) << imported;
    EXPECT_EQ(assets[0]["name"], "CLIP.MP4") << assets[0];

    // Escape dismisses: the operation answers null.
    const Json again{{"id", project[1]["id"]}, {"revision", imported["ok"][1]["revision"]}};
    const std::uint64_t dismissed = shell.start(Json{{"eval", invoke("native_call", native_call("importAssets", again))}});
    focus(wait_for_window(shell, [](const Json& w) { return w["title"] == "Import project media"; }));
    xdotool({"key", "Escape"});
    EXPECT_EQ(shell.answer(dismissed)["ok"], (Json{"resolved", nullptr}));
}

TEST(WindowServices, SavingAnExportOverAnExistingFileAsksFirst) {
    TempHome home;
    TempDir media;
    const fs::path clip = make_video_clip(media.path() / "clip.mp4");
    const fs::path existing = media.path() / "existing.mp4";
    // The content is no video, only a mark by which the test can tell later that the file was not
    // touched.
    MUST(write_file(existing, "earlier export"));
    WindowManager window_manager;
    ShellHarness shell;
    const Json project = shell.eval(invoke(
        "native_call", native_call("tool", {{"name", "import_video"}, {"arguments", {{"path", clip.string()}}}})));
    ASSERT_EQ(project[0], "resolved") << project;
    const Json export_args{{"id", project[1]["id"]}};

    // Walks the save dialog up to the replace question and leaves the question focused, so the
    // caller's next key answers it. Returns the save dialog, which the caller needs if the
    // question is declined.
    auto choose_existing = [&] {
        const Json dialog = wait_for_window(shell, is_file_chooser);
        expect_modal_over_main(dialog);
        focus(dialog);
        // Selects any name already in the entry, so the paste replaces it instead of adding to it.
        press("ctrl+a");
        type_into(shell, dialog, existing.string());
        xdotool({"key", "Return"});
        const Json confirmation = wait_for_window(shell, [](const Json& w) { return w["type"] == "GtkMessageDialog"; });
        EXPECT_NE(confirmation.value("text", "").find("“existing.mp4” already exists"), std::string::npos)
            << confirmation;
        focus(confirmation);
        return dialog;
    };

    // Declining the replacement leaves the save dialog open; dismissing it
    // answers null and the file stays.
    const std::uint64_t declined = shell.start(Json{{"eval", invoke("native_call", native_call("exportVideo", export_args))}});
    const Json dialog = choose_existing();
    xdotool({"key", "Escape"});
    // The question must be gone before the save dialog is focused, or the second Escape could
    // reach the wrong window.
    EXPECT_TRUE(poll_until([&] {
        const Json windows = shell.call(Json{{"toplevels", true}})["ok"];
        for (const Json& w : windows)
            if (w["type"] == "GtkMessageDialog") return false;
        return true;
    }));
    focus(dialog);
    xdotool({"key", "Escape"});
    EXPECT_EQ(shell.answer(declined)["ok"], (Json{"resolved", nullptr}));
    EXPECT_EQ(MUST(read_file_bytes(existing)), "earlier export");

    const std::uint64_t replaced = shell.start(Json{{"eval", invoke("native_call", native_call("exportVideo", export_args))}});
    choose_existing();
    // Alt+R is the mnemonic of the Replace button.
    xdotool({"key", "alt+r"});
    const Json job = shell.answer(replaced)["ok"];
    ASSERT_EQ(job[0], "resolved") << job;
    EXPECT_EQ(job[1]["output"], existing.string()) << job;
}

TEST(WindowServices, ThePageTogglesMaximiseAndCtrlQQuits) {
    TempHome home;
    WindowManager window_manager;
    ShellHarness shell;
    const Json main = main_window(shell);
    const std::uint64_t xid = main["xid"];
    EXPECT_TRUE(poll_until([&] { return maximised(xid); })) << "the window opens maximised";
    EXPECT_EQ(shell.eval(invoke("plugin:window|toggle_maximize", Json::object())), (Json{"resolved", nullptr}));
    EXPECT_TRUE(poll_until([&] { return !maximised(xid); }));
    EXPECT_EQ(shell.eval(invoke("plugin:window|toggle_maximize", Json::object())), (Json{"resolved", nullptr}));
    EXPECT_TRUE(poll_until([&] { return maximised(xid); }));
    // Toggling is allowed to the page but setting the state directly is refused, with the message
    // as a plain string.
    EXPECT_EQ(shell.eval(invoke("plugin:window|maximize", Json::object())),
              (Json{"string", "plugin:window|maximize not allowed by ACL"}));

    focus(main);
    xdotool({"key", "ctrl+q"});
    EXPECT_EQ(shell.finish(false).status, 0);
}

}  // namespace
}  // namespace vantrel::testing
