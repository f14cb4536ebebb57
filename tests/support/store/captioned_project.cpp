/*
 * Takes the standard project document, swaps the captions of its timeline for the given ones and
 * stores it through write_project.
 */
#include "tests/support/store/captioned_project.h"

#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"

namespace vantrel::testing {

Json caption_entry(const std::string& id, const std::string& text, double start) {
    return Json{{"id", id}, {"start", start}, {"end", start + 1.0}, {"text", text}};
}

std::filesystem::path write_captioned_project(const TempHome& home, const Json& captions) {
    Json document = current_project_document();
    // Null removes the key, which is not the same as an empty array: readers then meet a timeline
    // without a "captions" member.
    if (captions.is_null()) document["timeline"].erase("captions");
    else document["timeline"]["captions"] = captions;
    return write_project(home, document);
}

}  // namespace vantrel::testing
