/*
 * Builds the application menu as plain values and passes the finished model to the application
 * handle. Three small helpers fill only the fields that their kind of item uses. Texts are chosen
 * while the model is built, so a change of language takes a new model and a new installation.
 */
#include "desktop/menu_model.h"

#include "desktop/desktop_handle.h"

namespace vantrel::desktop {
namespace {

// The id is what handle_menu_event compares, so it stays the same in both languages and only the
// text varies. Renaming an id here without changing it there leaves the item without effect.
MenuItem own_item(std::string id, std::string text) {
    return {.kind = MenuItem::Kind::item, .id = std::move(id), .text = std::move(text)};
}

MenuItem predefined(PredefinedAction action, std::string text) {
    return {.kind = MenuItem::Kind::predefined, .text = std::move(text), .action = action};
}

MenuItem separator() { return {.kind = MenuItem::Kind::separator}; }

}  // namespace

MenuModel build_menu_model(std::string_view language) {
    // The comparison is exact, so "zh-CN" gets the English texts.
    const bool zh = language == "zh";
    auto text = [zh](const char* english, const char* chinese) { return std::string(zh ? chinese : english); };
    Submenu application{
        .title = "vantrel",
        .items = {own_item("about", text("About vantrel", "关于 vantrel")),
                  own_item("check-update", text("Check for Updates…", "检查更新…")), separator(),
                  predefined(PredefinedAction::hide, text("Hide vantrel", "隐藏 vantrel")),
                  predefined(PredefinedAction::quit, text("Quit vantrel", "退出 vantrel"))},
    };
    Submenu edit{
        .title = text("Edit", "编辑"),
        .items = {predefined(PredefinedAction::undo, text("Undo", "撤销")),
                  predefined(PredefinedAction::redo, text("Redo", "重做")), separator(),
                  predefined(PredefinedAction::cut, text("Cut", "剪切")),
                  predefined(PredefinedAction::copy, text("Copy", "复制")),
                  predefined(PredefinedAction::paste, text("Paste", "粘贴")),
                  predefined(PredefinedAction::select_all, text("Select All", "全选"))},
    };
    return MenuModel{.submenus = {std::move(application), std::move(edit)}};
}

Result<void> install_menu(DesktopHandle& application, std::string_view language) {
    return application.install_menu(build_menu_model(language));
}

}  // namespace vantrel::desktop
