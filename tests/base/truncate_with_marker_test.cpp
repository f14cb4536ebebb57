// Text cut for size keeps whole characters and says that it was cut.

#include "base/truncate_with_marker.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(TruncateWithMarker, CutsOnACharacterBoundary) {
    const std::string marker = "\n[后续内容已省略，请按需读取相关部分。]";
    const struct {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc" + marker},
        {"", 0, ""},
        {"a", 0, marker},
        {"ab中", 4, "ab" + marker},   // 中 is three bytes: none of it is kept
        {"ab中", 3, "ab" + marker},
        {"ab中", 5, "ab中"},
        {"ab中d", 5, "ab中" + marker},
        {"😀😀", 7, "😀" + marker},   // four-byte characters
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_with_marker(c.text, c.limit), c.expected) << c.text << " " << c.limit;
}

}  // namespace
}  // namespace vantrel
