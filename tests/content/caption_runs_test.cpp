/*
 * Runs split_caption_runs over a table of JSON captions and compares the ordered plain and
 * emphasised runs it returns. The rows cover how phrases are matched in the text, when the flag
 * for the whole caption applies, and what fields of the wrong type give. A row's name is printed
 * when its runs differ.
 */
#include <gtest/gtest.h>

#include "content/caption_runs.h"

namespace vantrel::content {
namespace {

TEST(CaptionRuns, SplitsTextIntoPlainAndEmphasisedRuns) {
    const CaptionRun plain_b{"b", false}, a{"a", true}, plain_n{"n", false};
    struct Case {
        const char* name;
        // One usable phrase in "highlights" switches off "highlight", even if it occurs nowhere:
        // "abc" with "z" stays plain. A list of 1, "" and null has no usable phrase, so there the
        // flag decides.
        Json caption;
        std::vector<CaptionRun> runs;
    } cases[] = {
        {"longer phrase wins at the same place", {{"text", "abcdef"}, {"highlights", {"cd", "cdef"}}},
         {{"ab", false}, {"cdef", true}}},
        {"every occurrence, empty phrase ignored", {{"text", "banana"}, {"highlights", {"a", ""}}},
         {plain_b, a, plain_n, a, plain_n, a}},
        {"earliest occurrence first", {{"text", "xx tail head"}, {"highlights", {"head", "tail"}}},
         {{"xx ", false}, {"tail", true}, {" ", false}, {"head", true}}},
        {"case-sensitive", {{"text", "Hello"}, {"highlights", {"hello"}}}, {{"Hello", false}}},
        {"phrase nowhere", {{"text", "abc"}, {"highlights", {"z"}}, {"highlight", true}}, {{"abc", false}}},
        {"whole caption", {{"text", "abc"}, {"highlight", true}}, {{"abc", true}}},
        {"highlight only when true", {{"text", "abc"}, {"highlight", "yes"}}, {{"abc", false}}},
        {"unusable highlights", {{"text", "abc"}, {"highlights", {1, "", nullptr}}, {"highlight", true}},
         {{"abc", true}}},
        {"highlights not an array", {{"text", "abc"}, {"highlights", "abc"}}, {{"abc", false}}},
        {"empty text with phrases", {{"text", ""}, {"highlights", {"a"}}}, {}},
        {"text not a string", {{"text", 5}}, {{"", false}}},
        {"multi-byte text", {{"text", "今天天气很好"}, {"highlights", {"天气"}}},
         {{"今天", false}, {"天气", true}, {"很好", false}}},
        {"phrase is the whole text", {{"text", "go"}, {"highlights", {"go"}}}, {{"go", true}}},
    };
    // EXPECT_EQ lets the remaining rows run after one has failed.
    for (const Case& c : cases) EXPECT_EQ(split_caption_runs(c.caption), c.runs) << c.name;
}

}  // namespace
}  // namespace vantrel::content
