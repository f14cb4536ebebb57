#include <gtest/gtest.h>

#include <string>

#include "store/pinyin.h"
#include "store/project_slug.h"

namespace vantrel::store {
namespace {

std::string repeated(const std::string& word, int count, const std::string& separator) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? separator : "") + word;
    return out;
}

TEST(ProjectSlug, MakesFolderNamesFromNames) {
    const struct {
        std::string name;
        std::string slug;
    } cases[] = {
        {"绿色", "lv-se"},
        {"Vlog第1期", "vlog-di-1-qi"},
        {"未命名项目", "wei-ming-ming-xiang-mu"},
        {"My Video 2", "my-video-2"},
        {"Ωmega", "mega"},                      // no reading: only separates words
        {"🎬！？…", "project"},
        {"", "project"},
        {"--a__B--", "a-b"},
        {"嗯", "n"},                            // a reading with its tone mark on a consonant
        {"𠀀", "he"},                           // an extension-block character
        {repeated("abcd", 14, " "), repeated("abcd", 13, "-")},  // 13 words are exactly 64 bytes
        {std::string(100, 'x'), std::string(64, 'x')},
        {"a " + std::string(70, 'y'), "a"},       // the word that does not fit ends the slug
    };
    for (const auto& c : cases) EXPECT_EQ(project_slug(c.name), c.slug) << c.name;
}

TEST(ProjectSlug, ReadingsArePlainLetters) {
    EXPECT_EQ(pinyin_reading(U'女'), "nv");
    EXPECT_EQ(pinyin_reading(U'期'), "qi");
    EXPECT_EQ(pinyin_reading(U'\uFA18'), "li");  // a compatibility ideograph
    EXPECT_EQ(pinyin_reading(U'A'), std::nullopt);
    EXPECT_EQ(pinyin_reading(U'\u3402'), std::nullopt);  // a gap between readings
    EXPECT_EQ(pinyin_reading(U'\U0010FFFF'), std::nullopt);
}

}  // namespace
}  // namespace vantrel::store
