/*
 * Pins the exact text that the time formatter, the UUID reader and generator and the SHA-256
 * helpers give, mostly through tables of input and expected output. The cases do not depend on
 * each other. State matters in one place, the digest test, which feeds a single digest object in
 * pieces and uses it again after finishing.
 */
#include <gtest/gtest.h>

#include "base/hash.h"
#include "base/time.h"
#include "base/uuid.h"

namespace vantrel {
namespace {

TEST(Rfc3339, FormatsTable) {
    struct Case {
        std::int64_t seconds;
        // May reach 1'000'000'000 and beyond for a leap second: 1'500'000'000 on top of second 59
        // prints as second 60 and 500 ms.
        std::uint32_t nanos;
        const char* text;
    } cases[] = {
        {1735787045, 42999900, "2025-01-02T03:04:05.042Z"},  // truncated, not rounded
        {0, 0, "1970-01-01T00:00:00.000Z"},
        {1742976309, 42000000, "2025-03-26T08:05:09.042Z"},
        {253402300800, 0, "+10000-01-01T00:00:00.000Z"},
        {-62167219200 - 86400 * 365, 0, "-0001-01-01T00:00:00.000Z"},
        {1483228799, 1'500'000'000, "2016-12-31T23:59:60.500Z"},  // leap second
        {-1, 999'999'999, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_rfc3339_millis(c.seconds, c.nanos), c.text);
    const std::string now = now_rfc3339();
    // 10 for the date, 1 for the T, 8 for the time, 4 for the point and milliseconds, 1 for the Z.
    EXPECT_EQ(now.size(), 24u);
    EXPECT_EQ(now.back(), 'Z');
}

TEST(Uuid, ParsesFourTextForms) {
    const std::string hyphenated = "67e55044-10b1-426f-9247-bb680e5fe0c8";
    for (const char* form : {"67e5504410b1426f9247bb680e5fe0c8", "67e55044-10b1-426f-9247-bb680e5fe0c8",
                             "67E55044-10B1-426F-9247-BB680E5FE0C8", "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
                             "{67e55044-10b1-426f-9247-bb680e5fe0c8}"}) {
        auto parsed = parse_uuid(form);
        ASSERT_TRUE(parsed) << form;
        EXPECT_EQ(format_uuid(*parsed), hyphenated);
    }
    for (const char* bad : {"", "67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044_10b1-426f-9247-bb680e5fe0c8",
                            "../../etc/passwd", "{67e55044-10b1-426f-9247-bb680e5fe0c8", "g7b4c48fb214aa985c51532f3b941b30"})
        EXPECT_FALSE(parse_uuid(bad)) << bad;
}

TEST(Uuid, NewIdsAreVersion4Lowercase) {
    const std::string id = new_uuid_v4();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    // Position 19 opens the fourth group. Its two top bits are fixed at 10, which leaves 8, 9, a
    // or b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    EXPECT_NE(id, new_uuid_v4());
}

TEST(Sha256, HexDigest) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    Sha256Digest digest;
    EXPECT_EQ(digest.finish_hex(), sha256_hex(""));
    std::string whole;
    for (int i = 0; i < 1000; ++i) {
        // Lengths run from 0 to 96, so empty pieces occur and pieces fall across the hash's
        // 64-byte blocks at changing offsets.
        const std::string piece(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
        digest.update(piece);
        whole += piece;
    }
    EXPECT_EQ(digest.finish_hex(), sha256_hex(whole));
    // Finishing starts afresh.
    digest.update("abc");
    EXPECT_EQ(digest.finish_hex(), sha256_hex("abc"));
}

}  // namespace
}  // namespace vantrel
