#pragma once
// The bytes of motion/catalog.json, compiled into the program by the build
// (embed_text_file.cmake). The renderer imports the same file.

#include <string_view>

namespace vantrel::graphics {

std::string_view builtin_catalog_text();

}  // namespace vantrel::graphics
