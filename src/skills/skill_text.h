#pragma once
// The one way a skill's text file is read: manifests, policy files,
// resources and reference candidates.

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/result.h"

namespace vantrel::skills {

inline constexpr std::size_t kMaxSkillTextBytes = 524'288;

// The whole file as UTF-8 text. Links are followed; it must be a regular
// file of at most 512 KiB ("技能文件不是文本文件或超过 512 KiB"), readable
// and valid UTF-8 ("无法读取技能文本").
Result<std::string> read_skill_text(const std::filesystem::path& path);

}  // namespace vantrel::skills
