#pragma once
// The readable part of a new project's folder name, made from its name.

#include <string>
#include <string_view>

namespace vantrel::store {

// Lower-case ASCII words and pinyin syllables joined by "-", at most 64
// bytes; "project" when nothing usable remains. `name` is valid UTF-8.
std::string project_slug(std::string_view name);

}  // namespace vantrel::store
