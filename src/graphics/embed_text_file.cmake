# Writes OUTPUT, a C++ source defining vantrel::graphics::FUNCTION(), which
# returns the bytes of INPUT as a string_view. Run at build time, so an edit
# of INPUT rebuilds the source.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable in a debugger.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(input_name ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp
"// Generated from ${input_name} by embed_text_file.cmake; edit that file instead.
#include <cstddef>
#include <string_view>

namespace vantrel::graphics {
namespace {
constexpr unsigned char kBytes[${byte_count} + 1] = {
    ${bytes}0x00};
}  // namespace

std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), std::size_t{${byte_count}}}; }

}  // namespace vantrel::graphics
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
