#pragma once
// Page scripts the desktop story runs through WebDriver: what a person sees
// (shown elements, their texts), never the page's inner state.

#include <string>

#include "base/json.h"

namespace vantrel::testing {

// A script answering the first element matching `selector` that is shown
// and whose text, title or accessible name contains `text` (any, when
// empty); null when there is none.
inline std::string shown_element(const std::string& selector, const std::string& text = "") {
    return "const text = " + to_compact_json(text) + ";"
           "return [...document.querySelectorAll(" + to_compact_json(selector) + ")].find((e) =>"
           "  e.getClientRects().length > 0 && (text === '' || e.textContent.includes(text) ||"
           "  (e.title || '').includes(text) || (e.getAttribute('aria-label') || '').includes(text))) ?? null;";
}

// A script answering the text of the first shown `selector`, or null.
inline std::string shown_text(const std::string& selector) {
    return "const e = [...document.querySelectorAll(" + to_compact_json(selector) +
           ")].find((e) => e.getClientRects().length > 0); return e ? e.textContent.trim() : null;";
}

// A script answering true once the page's text has the title of an open
// dialog equal to `title`.
inline std::string dialog_titled(const std::string& title) {
    return "return [...document.querySelectorAll('[role=dialog] .dialog__title')].some((t) => t.textContent === " +
           to_compact_json(title) + ");";
}

// The timeline's clip `index`, counted from the left; null when there is none.
inline std::string timeline_clip(int index) {
    return "return [...document.querySelectorAll('.timeline-clip[data-clip-id]')]"
           ".sort((a, b) => a.getBoundingClientRect().left - b.getBoundingClientRect().left)[" +
           std::to_string(index) + "] ?? null;";
}

}  // namespace vantrel::testing
