/*
 * Checks that tail_chars keeps the last n characters of UTF-8 text whole, and all of a shorter
 * text.
 */
#include <gtest/gtest.h>

#include "base/unicode.h"

namespace vantrel {
namespace {

TEST(TailChars, CountsCharactersNotBytes) {
    EXPECT_EQ(tail_chars("abc", 2), "bc");
    EXPECT_EQ(tail_chars("abc", 5), "abc");
    EXPECT_EQ(tail_chars("", 3), "");
    EXPECT_EQ(tail_chars("a视频é", 2), "频é");
    EXPECT_EQ(tail_chars("x😀", 1), "😀");
}

}  // namespace
}  // namespace vantrel
