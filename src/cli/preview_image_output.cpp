/*
 * Finds an image embedded in a JSON result, decodes it into a new file and puts the file's path
 * and size in place of the image text. Both public functions rest on the same detection, so a
 * result the check accepts also gets past the first step of saving. Saving then decodes, picks a
 * path and writes, and changes the result only after the write has succeeded.
 */
#include "cli/preview_image_output.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/base64.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "base/uuid.h"
#include "cli/cli_values.h"
#include "store/project_workspace_dirs.h"

namespace vantrel::cli {
namespace {

constexpr std::string_view kPngPreviewUrlPrefix = "data:image/png;base64,";
constexpr std::string_view kPreviewFilePrefix = "vantrel-preview-";

// The Base64 text is a view into the result it was found in, so that result must stay unchanged
// while the view is read.
struct EmbeddedImage {
    std::string_view base64;
    std::string_view extension;
};

std::optional<EmbeddedImage> embedded_image(const Json& result) {
    if (!result.is_object()) return std::nullopt;
    const std::string* data = json_string_member(result, "data");
    if (data && string_member_equals(result, "mimeType", "image/jpeg")) return EmbeddedImage{*data, "jpg"};
    const std::string* url = json_string_member(result, "url");
    if (url && url->size() >= kPngPreviewUrlPrefix.size() && url->starts_with(kPngPreviewUrlPrefix))
        return EmbeddedImage{std::string_view(*url).substr(kPngPreviewUrlPrefix.size()), "png"};
    return std::nullopt;
}

Result<std::filesystem::path> preview_target(const std::optional<std::string>& output,
                                             const std::optional<std::string>& project,
                                             std::string_view extension) {
    if (output) return make_absolute_path(*output);
    // A fresh UUID for each call keeps generated names from colliding with the exclusive create in
    // write_new_file.
    const std::string name = std::string(kPreviewFilePrefix) + new_uuid_v4() + "." + std::string(extension);
    if (project) return TRY(store::ensure_project_workspace_dirs(*project)) / "generated" / name;
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) return Error(error.message());
    return temporary / name;
}

// A new file only: an existing preview or any other file is never replaced.
Result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    // O_EXCL refuses an existing name in the same step that creates the file, so there is no gap
    // between a test and the create.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Error::from_errno(errno).wrap("Preview output must be a new file in an existing directory");
    Result<void> written = write_all(fd, bytes);
    if (written.ok()) written = sync_file(fd);
    ::close(fd);
    // A partial file left behind would make a retry with the same path fail on the exclusive
    // create.
    if (!written.ok()) ::unlink(path.c_str());
    return written;
}

}  // namespace

bool carries_preview_image(const Json& result) { return embedded_image(result).has_value(); }

Result<Json> save_preview_image(Json result, const std::optional<std::string>& output,
                                const std::optional<std::string>& project) {
    const std::optional<EmbeddedImage> image = embedded_image(result);
    if (!image) return Error("Invalid preview result");
    Result<std::string> bytes = base64_decode(image->base64);
    if (!bytes.ok()) return std::move(bytes).error().wrap("Invalid preview image");
    const std::filesystem::path path = TRY(preview_target(output, project, image->extension));
    TRY(write_new_file(path, *bytes));
    // The image view points into one of these members, so they go only after the bytes are decoded
    // and written.
    json_remove_member(result, "data");
    json_remove_member(result, "url");
    result["path"] = path.string();
    result["bytes"] = static_cast<std::uint64_t>(bytes->size());
    return result;
}

}  // namespace vantrel::cli
