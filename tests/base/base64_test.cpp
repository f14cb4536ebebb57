/*
 * Round trips cover the padding lengths and raw bytes, and malformed texts must be refused, not
 * repaired.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(Base64, DecodesWhatEncodeWrites) {
    for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                     std::string("\0\xff\x10\x80", 4)}) {
        auto decoded = base64_decode(base64_encode(bytes));
        ASSERT_TRUE(decoded.ok()) << decoded.error().message();
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64, RefusesTextThatIsNotStrictStandardBase64) {
    // Zh== fails on its unused bits: h stands for 33, binary 100001, and the low four would have
    // to be zero.
    for (const char* text : {"Zm9", "Zm9v\n", "Zm-v", "Zm_v", "Z===", "====", "Zh==", "Zm9=Zm9v", " Zm9v"}) {
        EXPECT_FALSE(base64_decode(text).ok()) << text;
    }
}

}  // namespace
}  // namespace vantrel
