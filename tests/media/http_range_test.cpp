/*
 * Checks how the text of an HTTP range request becomes an inclusive span of bytes, and which
 * content type a path gets from its extension. Both are plain functions, so each case is a row of
 * input and expected result. The filter on usable characters is tested apart from the parser.
 */
#include <gtest/gtest.h>

#include "media/http_range.h"
#include "media/media_content_type.h"

namespace vantrel::media {
namespace {

TEST(ByteRange, RangeValuesAgainstThousandBytes) {
    // Both ends are inclusive and are cut to the last byte. With 1000 bytes, "-100" starts at 1000
    // - 100 = 900, "-5000" stops at 0, and "500-5000" ends at 999. The largest 64-bit number is
    // still cut to 999, while one more no longer parses and gives no range.
    struct Case {
        const char* value;
        std::optional<ByteRange> expected;
    } cases[] = {
        {"bytes=0-99", ByteRange{0, 99}},
        {"bytes=900-", ByteRange{900, 999}},
        {"bytes=-100", ByteRange{900, 999}},
        {"bytes=-5000", ByteRange{0, 999}},
        {"bytes=500-5000", ByteRange{500, 999}},
        {"bytes=+5-+9", ByteRange{5, 9}},
        {"bytes=999-999", ByteRange{999, 999}},
        {"bytes=0-18446744073709551615", ByteRange{0, 999}},
        {"bytes=1000-", std::nullopt},
        {"bytes=5-4", std::nullopt},
        {"bytes=-0", std::nullopt},
        {"bytes=-", std::nullopt},
        {"bytes=abc", std::nullopt},
        {"bytes=0-1,5-6", std::nullopt},
        {"bytes= 0-1", std::nullopt},
        {"items=0-1", std::nullopt},
        {"Bytes=0-1", std::nullopt},
        {"bytes=0-18446744073709551616", std::nullopt},
        {"bytes=++1-2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_byte_range(c.value, 1000), c.expected) << c.value;
}

TEST(ByteRange, EmptyFileHasNoRange) {
    // With no last byte to cut to, even the open and suffix forms have nothing to name.
    EXPECT_EQ(parse_byte_range("bytes=0-", 0), std::nullopt);
    EXPECT_EQ(parse_byte_range("bytes=-1", 0), std::nullopt);
}

TEST(ByteRange, OnlyVisibleAsciiAndTabsAreUsable) {
    EXPECT_TRUE(is_usable_range_value("bytes=0-1"));
    EXPECT_TRUE(is_usable_range_value("bytes=\t0-1"));
    EXPECT_TRUE(is_usable_range_value(""));
    EXPECT_FALSE(is_usable_range_value("bytes=0-1\x7f"));
    EXPECT_FALSE(is_usable_range_value("bytes=0-\xc3\xa9"));
    // The length of 10 keeps the embedded NUL in the view; built from the pointer alone it would
    // end after "bytes=0" and pass.
    EXPECT_FALSE(is_usable_range_value(std::string_view("bytes=0\0-1", 10)));
}

TEST(MediaContentType, ByExtension) {
    // The extension is matched without regard to case and comes from the last dot of the file
    // name. A leading dot or one in a folder name does not count.
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/a/clip.mp4", "video/mp4"},      {"/a/clip.M4V", "video/mp4"},       {"/a/clip.MOV", "video/quicktime"},
        {"x.webm", "video/webm"},          {"x.mp3", "audio/mpeg"},            {"x.m4a", "audio/mp4"},
        {"x.wav", "audio/wav"},            {"x.aif", "audio/aiff"},            {"x.aiff", "audio/aiff"},
        {"x.ogg", "audio/ogg"},            {"x.flac", "audio/flac"},           {"x.jpg", "image/jpeg"},
        {"x.JPEG", "image/jpeg"},          {"x.png", "image/png"},             {"x.webp", "image/webp"},
        {"x.mkv", "application/octet-stream"}, {"/a/noext", "application/octet-stream"},
        {"/a/.mp4", "application/octet-stream"}, {"/a.mp4/name", "application/octet-stream"},
        {"/a/x.tar.png", "image/png"},     {"/a/x.", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(media_content_type(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace vantrel::media
