/*
 * Answers two preview requests by moving blocking work to the blocking pool and returning the
 * picture as Base64 inside JSON. A cover goes straight to render_cover_png, while a lone
 * background goes through background_answer, which checks the record before it reads the project
 * document.
 */
#include "cover/cover_operations.h"

#include "base/base64.h"
#include "cover/cover_background.h"
#include "cover/cover_record.h"
#include "cover/cover_rendering.h"
#include "store/project_document.h"

namespace vantrel::cover {

namespace {

Result<Json> background_answer(const std::string& project_id, const Json& value) {
    Result<Background> background = deserialize_background(value);
    if (!background) return std::move(background).error().wrap("封面背景无效");
    const Json document = TRY(store::read_project_document(project_id));
    const ResolvedBackground resolved = TRY(resolve_cover_background(project_id, document, *background));
    return Json{{"mimeType", resolved.mime_type},
                {"data", base64_encode(resolved.bytes)},
                {"width", resolved.width},
                {"height", resolved.height}};
}

}  // namespace

Task<Result<Json>> preview_cover(std::string project_id, Json cover) {
    // Capturing by reference holds because the by-value parameters live in the coroutine frame,
    // which stays alive while the coroutine is suspended on this work.
    auto rendered = co_await run_blocking([&] { return render_cover_png(project_id, cover); });
    const std::string png = CO_TRY(std::move(rendered));
    co_return Json{{"mimeType", "image/png"}, {"data", base64_encode(png)}};
}

Task<Result<Json>> preview_cover_background(std::string project_id, Json background) {
    co_return co_await run_blocking([&] { return background_answer(project_id, background); });
}

}  // namespace vantrel::cover
