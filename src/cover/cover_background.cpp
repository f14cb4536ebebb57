/*
 * Turns a background record into picture bytes with a MIME type and a size. std::visit picks the
 * resolve overload for the record's kind, so the overloads share one signature and a new kind
 * needs its own. Built-in pictures and frames are decoded to learn their size, while assets and
 * library templates take it from their JSON records. Files pass a size check before they are read,
 * and the check on width and height that covers all kinds comes last.
 */
#include "cover/cover_background.h"

#include <cerrno>
#include <cmath>
#include <filesystem>

#include <sys/stat.h>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/unicode.h"
#include "cover/carried_pictures.h"
#include "cover/png_decoding.h"
#include "store/asset_record.h"
#include "store/data_directory.h"
#include "store/project_lookup.h"

namespace vantrel::cover {

namespace fs = std::filesystem;

namespace {

struct PictureFile {
    std::string bytes;
    std::string mime_type;
};

// "png", "jpg", "jpeg", "webp" and their MIME types; anything else is none.
std::string_view mime_type_of_extension(std::string_view extension) noexcept {
    if (extension == "png") return "image/png";
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "webp") return "image/webp";
    return {};
}

// The size the file system records, following links; its own message on failure.
Result<std::uint64_t> recorded_file_size(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return Error::from_errno(errno);
    return static_cast<std::uint64_t>(status.st_size);
}

// The bytes, limited as the metadata was: a file that grows past the limit
// after its size was looked at still cannot be read whole.
Result<std::string> read_limited(const fs::path& path) { return read_regular_file(path, kMaxBackgroundBytes); }

// The extension of the file name in lower case; missing or not UTF-8, empty.
std::string lower_case_extension(const fs::path& path) {
    // "photo.JPG" gives ".JPG", then "JPG", then "jpg". Only ASCII letters are lowered, which is
    // enough for the known extensions.
    std::string extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    if (!is_valid_utf8(extension)) return {};
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The steps shared by frames and assets: size limit, extension, bytes.
Result<PictureFile> read_picture_file(const fs::path& path) {
    const std::uint64_t size = TRY(recorded_file_size(path));
    // Exactly 32 MB (33554432 bytes) still passes.
    if (size > kMaxBackgroundBytes) return Error("背景图片超过 32 MB");
    // The type comes from the name, not the content. The view stays valid after the temporary
    // extension is gone because mime_type_of_extension returns literals.
    const std::string_view mime_type = mime_type_of_extension(lower_case_extension(path));
    if (mime_type.empty()) return Error("封面背景支持 PNG、JPEG 或 WebP");
    return PictureFile{TRY(read_limited(path)), std::string(mime_type)};
}

Result<ResolvedBackground> decoded_png(std::string bytes) {
    // Decoding serves to reject bytes that are no readable PNG and to learn the size; the pixels
    // are dropped and the original bytes returned.
    const RgbaPicture picture = TRY(decode_png_rgba(bytes));
    return ResolvedBackground{std::move(bytes), "image/png", static_cast<double>(picture.width),
                              static_cast<double>(picture.height)};
}

Result<ResolvedBackground> resolve(std::string_view, const Json&, const BuiltinBackground& background) {
    const std::optional<std::string_view> picture = builtin_background_picture(background.id);
    if (!picture) return Error("内置模板画面不存在");
    return decoded_png(std::string(*picture));
}

Result<ResolvedBackground> resolve(std::string_view project_id, const Json&, const FrameBackground& background) {
    // Checked first, as the id becomes part of a file name below.
    TRY(store::parse_project_id(background.id));
    // Neither value picks the file, but a record with a negative or non-finite time, or with
    // revision 0, is refused before the file is looked for.
    if (!std::isfinite(background.seconds) || background.seconds < 0 || background.revision == 0)
        return Error("选帧记录无效");
    const fs::path folder = TRY(store::find_project_directory(project_id));
    const fs::path frame = folder / ("cover-frame-" + background.id + ".png");
    std::error_code error;
    // With an error code, exists does not throw; a failed lookup is then reported as a missing
    // frame too.
    if (!fs::exists(frame, error)) return Error("封面选帧不存在，请重新选帧");
    PictureFile file = TRY(read_picture_file(frame));
    return decoded_png(std::move(file.bytes));
}

Result<ResolvedBackground> resolve(std::string_view, const Json& document, const AssetBackground& background) {
    const Json* asset = TRY(store::find_project_asset(document, background.asset_id));
    if (!string_member_equals(*asset, "kind", "image")) return Error("封面背景需要图片素材");
    const fs::path path(TRY(require_string_field(*asset, "path")));
    PictureFile file = TRY(read_picture_file(path));
    // Read after the file, so an unreadable file is reported before a missing size. The numbers
    // are those stored with the asset and are not compared with the picture.
    const double width = TRY(get_number_field(*asset, "width"));
    const double height = TRY(get_number_field(*asset, "height"));
    return ResolvedBackground{std::move(file.bytes), std::move(file.mime_type), width, height};
}

Result<ResolvedBackground> resolve(std::string_view, const Json&, const LibraryBackground& background) {
    TRY(store::parse_project_id(background.template_id));
    const fs::path folder = store::resolve_data_directory() / "cover-templates" / background.template_id;
    const Json record = TRY(read_json_file(folder / "template.json"));
    const std::string extension(TRY(require_string_field(record, "backgroundExt")));
    // The stored extension is matched as written, so "PNG" is refused, and it has to be a known
    // one before it goes into the file name.
    const std::string_view mime_type = mime_type_of_extension(extension);
    if (mime_type.empty()) return Error("模板背景格式无效");
    const fs::path picture = folder / ("background." + extension);
    const std::uint64_t size = TRY(recorded_file_size(picture));
    if (size > kMaxBackgroundBytes) return Error("模板背景超过 32 MB");
    std::string bytes = TRY(read_limited(picture));
    const double width = TRY(get_number_field(record, "backgroundWidth"));
    const double height = TRY(get_number_field(record, "backgroundHeight"));
    return ResolvedBackground{std::move(bytes), std::string(mime_type), width, height};
}

}  // namespace

Result<ResolvedBackground> resolve_cover_background(std::string_view project_id, const Json& document,
                                                    const Background& background) {
    ResolvedBackground resolved = TRY(std::visit(
        [&](const auto& kind) { return resolve(project_id, document, kind); }, background));
    // Phrased so that NaN, infinity, zero and negative sizes all fail; drawing the cover divides
    // by both numbers.
    if (!(std::isfinite(resolved.width) && resolved.width > 0 && std::isfinite(resolved.height) &&
          resolved.height > 0))
        return Error("背景图片尺寸无效");
    return resolved;
}

}  // namespace vantrel::cover
