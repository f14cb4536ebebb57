/*
 * Draws covers to PNG and puts them on disk behind a row of checks. export_cover takes one cover
 * through the checks on its target, renders it, and leaves the bytes to finish_cover_export, which
 * writes a temporary neighbour and commits it over the target. export_cover_group makes a new
 * folder and runs export_cover once per requested size, so its files pass the same checks. What
 * stands at the target is recorded before the drawing and handed to the commit, so the order of
 * these steps matters.
 */
#include "cover/cover_export.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>

#include "base/json_fields.h"
#include "base/parent_dir.h"
#include "base/paths.h"
#include "base/replace_chars.h"
#include "base/temp_path_guard.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "base/write_file.h"
#include "cover/cover_group.h"
#include "cover/cover_rendering.h"
#include "store/data_directory.h"
#include "store/project_document.h"

namespace vantrel::cover {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxExportedSizes = 8;

// A NUL would end the path early for the system while the text still ends
// in ".png" (or names a folder): such a text is refused with the same words.
bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The extension is compared exactly: "/a/cover.png" passes, "/a/cover.PNG" does not. "/a/.png" is
// refused too, because std::filesystem gives a name with only a leading dot no extension.
bool is_absolute_png(std::string_view target) {
    return !target.empty() && target.front() == '/' && !holds_nul(target) &&
           fs::path(std::string(target)).extension() == ".png";
}

bool is_absolute_directory(std::string_view directory) {
    // With an error code, is_directory answers false instead of throwing, so a folder that cannot
    // be examined counts as none.
    std::error_code ignored;
    return !directory.empty() && directory.front() == '/' && !holds_nul(directory) &&
           fs::is_directory(fs::path(std::string(directory)), ignored);
}

// Assets whose file cannot be resolved any more cannot be overwritten either.
Result<void> refuse_asset_file(const Json& document, const fs::path& target) {
    const Json* assets = TRY(require_array_field(document, "assets"));
    for (const Json& asset : *assets) {
        const std::string_view text = TRY(require_string_field(asset, "path"));
        // An asset path that cannot be read or resolved is skipped rather than failing the export;
        // only a document of the wrong shape does that.
        Result<fs::path> path = path_from_text(text);
        if (!path) continue;
        Result<fs::path> resolved = canonical_path(*path);
        // Path is compared with path, so `target` must come with its folder already resolved, or a
        // link in it would hide the match.
        if (resolved && *resolved == target) return Error("不能覆盖项目中的原始素材");
    }
    return {};
}

// Takes a file or a folder, already resolved; the data directory is resolved here so that both
// sides are compared in the same form.
Result<void> refuse_data_directory(const fs::path& resolved) {
    const fs::path data_directory = TRY(canonical_path(store::resolve_data_directory()));
    if (path_starts_with(resolved, data_directory)) return Error("请选择项目数据目录之外的导出位置");
    return {};
}

// What is at the target now, its final link not followed: nothing, or the
// regular file the caller agreed to replace.
Result<std::optional<media::ExpectedTarget>> examine_target(const fs::path& target, bool allow_replace) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
        // Only ENOENT means that the name is free. After another error, such as EACCES, nothing is
        // known about the target, so the export fails.
        if (errno == ENOENT) return std::optional<media::ExpectedTarget>();
        return Error::from_errno(errno);
    }
    // Since lstat does not follow a final link, a symbolic link is not a regular file here and is
    // refused even with `allow_replace`, as a directory is.
    if (!allow_replace || !S_ISREG(status.st_mode)) return Error("目标文件已存在，请选择新文件名");
    return std::optional<media::ExpectedTarget>(media::expected_target_of(status));
}

// "1080:1440" → "1080x1440.png".
std::string size_file_name(std::string size_key) {
    std::replace(size_key.begin(), size_key.end(), ':', 'x');
    return size_key + ".png";
}

Result<void> check_sizes(const CoverGroup& group, const std::vector<std::string>& sizes) {
    if (sizes.empty() || sizes.size() > kMaxExportedSizes) return Error("请选择要导出的封面尺寸");
    // Holds views into the strings of `sizes`, which outlive the set and do not change meanwhile.
    std::set<std::string_view> seen;
    for (const std::string& size : sizes) {
        if (!find_cover_variant(group, size)) return Error("导出的封面尺寸不存在");
        // "1080:1440" asked for twice would give "1080x1440.png" twice, and the second export
        // would fail on the first one's file after the drawing was done.
        if (!seen.insert(size).second) return Error("导出的封面尺寸重复");
    }
    return {};
}

}  // namespace

// Checks only the JSON shape: an empty list passes here and is refused later by check_sizes.
Result<std::vector<std::string>> export_sizes_from_json(const Json& sizes) {
    constexpr std::string_view form = "sizes must be a list of texts";
    std::vector<std::string> texts;
    if (!sizes.is_array()) return Error(std::string(form)).wrap("导出尺寸无效");
    for (const Json& size : sizes) {
        if (!size.is_string()) return Error(std::string(form)).wrap("导出尺寸无效");
        texts.push_back(size.get<std::string>());
    }
    return texts;
}

Result<Json> finish_cover_export(std::string_view png, const fs::path& folder, const fs::path& target,
                                 const std::optional<media::ExpectedTarget>& expected) {
    // The guard exists before the write, so a partly written file is removed as well. The new UUID
    // keeps two exports into one folder from sharing a temporary name.
    const TempPathGuard temporary(folder / (".vantrel-cover-" + new_uuid_v4() + ".png"));
    TRY(write_file(temporary.path(), png));
    TRY(media::commit_export_file(temporary.path(), target, expected));
    return Json{{"output", lossy_utf8(target.native())}};
}

Result<Json> export_cover(std::string_view project_id, const Json& cover, std::string_view target_text,
                          bool allow_replace) {
    const Json document = TRY(store::read_project_document(project_id));
    if (!is_absolute_png(target_text)) return Error("封面需导出到绝对路径的 PNG 文件");
    const fs::path target{std::string(target_text)};
    const fs::path parent = TRY(require_parent_dir(target, "导出目录无效"));
    const fs::path folder = TRY(canonical_path(parent));
    if (!target.has_filename()) return Error("文件名无效");
    // Only the folder is resolved, as the file need not exist yet. The last name is appended as
    // given, which leaves a link of that name for examine_target to refuse.
    const fs::path resolved = folder / target.filename();
    TRY(refuse_asset_file(document, resolved));
    TRY(refuse_data_directory(resolved));
    // Must come before the rendering: the commit gets this earlier state as what it should still
    // find at the target.
    const std::optional<media::ExpectedTarget> expected = TRY(examine_target(resolved, allow_replace));
    const std::string png = TRY(render_cover_png(project_id, cover));
    return finish_cover_export(png, folder, resolved, expected);
}

Result<Json> export_cover_group(std::string_view project_id, const Json& value, const std::vector<std::string>& sizes,
                                std::string_view output_directory) {
    const CoverGroup group = TRY(deserialize_cover_group(value));
    // Group, sizes and directory are checked before mkdir, so a bad request leaves no folder
    // behind.
    TRY(check_sizes(group, sizes));
    if (!is_absolute_directory(output_directory)) return Error("请选择有效的绝对导出目录");
    const fs::path directory = TRY(canonical_path(fs::path(std::string(output_directory))));
    TRY(refuse_data_directory(directory));
    const Json document = TRY(store::read_project_document(project_id));
    const std::string_view name = TRY(require_string_field(document, "name"));
    const std::string folder_name = replace_chars(name) + "-封面-" + new_uuid_v4().substr(0, 8);
    const fs::path folder = directory / TRY(path_from_text(folder_name));
    // mkdir fails when the name is taken, and the guard is made only after it succeeds, so the
    // guard removes only a folder that this call created.
    if (::mkdir(folder.c_str(), 0777) != 0) return Error::from_errno(errno);
    TempPathGuard made(folder);

    Json outputs = Json::array();
    for (const std::string& size : sizes) {
        const fs::path file = folder / size_file_name(size);
        // The lookup cannot give null, since check_sizes has found each size in this same group.
        const Json cover = serialize_cover(*find_cover_variant(group, size));
        if (!is_valid_utf8(file.native())) return Error("导出路径无效");
        // The folder is new, so nothing needs replacing. A failure returns from here with the
        // guard still set, which takes the files already written along with the folder.
        Json written = TRY(export_cover(project_id, cover, file.native(), false));
        outputs.push_back(std::move(written["output"]));
    }
    // Reached only after the last size is written; from here on the folder stays.
    made.keep();
    return Json{{"output", lossy_utf8(folder.native())}, {"outputs", std::move(outputs)}};
}

}  // namespace vantrel::cover
