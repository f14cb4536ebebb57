/*
 * Bytes arrive in arbitrary pieces and leave as lines that keep their line feed, with the
 * unfinished rest held between calls. The tests use both ways in: push, which hands lines to a
 * callback, and take_line, which returns one at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/line_splitter.h"

namespace vantrel {
namespace {

// What one run produced: the lines, the joined error messages and the bytes still waiting for a
// feed.
struct Split {
    std::vector<std::string> lines;
    std::string failure;
    std::string partial;
};

// Feeds `pieces` one after the other; a failure is noted and feeding goes on.
Split split(std::size_t limit, const std::vector<std::string>& pieces) {
    LineSplitter splitter(limit, "太长");
    Split out;
    for (const std::string& piece : pieces) {
        auto pushed = splitter.push(piece, [&](std::string line) { out.lines.push_back(std::move(line)); });
        // Messages are appended, so an overlong line reported twice would show the text twice.
        if (!pushed.ok()) out.failure += pushed.error().message();
    }
    out.partial = splitter.take_partial_line();
    return out;
}

TEST(LineSplitter, LinesKeepTheirFeedAndTheLimitCountsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
        const char* failure;
        const char* partial;
    };
    // The limit is 5 with the feed counted: abcd and its feed fit, abcde and its feed make 6. In
    // the row with abcdef the failure comes at once, then gh and ij are dropped up to the feed,
    // and ok is read normally.
    const std::vector<Case> cases = {
        {"two lines in one piece", {"ab\ncd\n"}, {"ab\n", "cd\n"}, "", ""},
        {"a line across pieces", {"ab", "c\nd"}, {"abc\n"}, "", "d"},
        {"exactly the limit with its feed", {"abcd\n"}, {"abcd\n"}, "", ""},
        {"one byte more", {"abcde\n", "ok\n"}, {"ok\n"}, "太长", ""},
        {"too long before its feed arrives", {"abcdef", "gh", "ij\nok\n"}, {"ok\n"}, "太长", ""},
        {"an empty line", {"\n"}, {"\n"}, "", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Split out = split(5, row.pieces);
        EXPECT_EQ(out.lines, row.lines);
        EXPECT_EQ(out.failure, row.failure);
        EXPECT_EQ(out.partial, row.partial);
    }
}

TEST(LineSplitter, TakeLineLeavesTheBytesAfterTheFirstLine) {
    LineSplitter splitter(100, "太长");
    std::string_view bytes = "one\ntwo\nthr";
    EXPECT_EQ(MUST(splitter.take_line(bytes)), std::optional<std::string>("one\n"));
    EXPECT_EQ(bytes, "two\nthr");
    EXPECT_EQ(MUST(splitter.take_line(bytes)), std::optional<std::string>("two\n"));
    // No feed follows thr, so the splitter takes those bytes in and empties the view; the next
    // call joins them with ee.
    EXPECT_EQ(MUST(splitter.take_line(bytes)), std::nullopt);
    EXPECT_TRUE(bytes.empty());
    std::string_view rest = "ee\n";
    EXPECT_EQ(MUST(splitter.take_line(rest)), std::optional<std::string>("three\n"));
}

}  // namespace
}  // namespace vantrel
