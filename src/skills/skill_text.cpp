/*
 * Reads a skill's text file whole, refusing in turn what is not a regular file, what is too large
 * and what is not valid UTF-8, so that a caller gets either the complete text or an error.
 */
#include "skills/skill_text.h"

#include <system_error>

#include "base/files.h"
#include "base/unicode.h"

namespace vantrel::skills {

Result<std::string> read_skill_text(const std::filesystem::path& path) {
    constexpr const char* kNotText = "技能文件不是文本文件或超过 512 KiB";
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return Error(ec.message());
    // Tested ahead of the read, so that a folder, pipe or device is not opened.
    if (!std::filesystem::is_regular_file(status)) return Error(kNotText);
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Error(ec.message());
    if (size > kMaxSkillTextBytes) return Error(kNotText);
    // One byte past the limit shows a file that grew since it was measured.
    auto read = read_file_prefix(path, kMaxSkillTextBytes + 1);
    if (!read.ok()) return std::move(read).error().wrap("无法读取技能文本");
    if (read->size() > kMaxSkillTextBytes) return Error(kNotText);
    if (!is_valid_utf8(*read)) return Error("invalid UTF-8").wrap("无法读取技能文本");
    return std::move(read).value();
}

}  // namespace vantrel::skills
