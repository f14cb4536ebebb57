#pragma once
// A project's cover in several sizes: one variant per size key ("W:H") and
// the active one. Read strictly and checked by the rules of a group; written
// with exactly `activeSize` and `variants`, in ascending key order.

#include <map>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "cover/cover_record.h"

namespace vantrel::cover {

// Ordered by the keys' bytes: 1080:1080, 1080:1920, 720:1280.
using CoverVariants = std::map<std::string, Cover, std::less<>>;

struct CoverGroup {
    std::string active_size;
    CoverVariants variants;
};

// The cover's width, a colon and its height, in decimal.
std::string cover_size_key(const Cover& cover);

// The members of `variants` by name, each read as a cover; the first that
// fails fails the whole map. `path` names the object in the messages.
Result<CoverVariants> deserialize_cover_variants(const Json& value, std::string_view path = "variants");

// Reads and checks, in order: the record ("封面组参数无效" wrapping the
// reader's message; an old `primarySize` is accepted and dropped), 1 to 8
// variants ("封面组需包含 1–8 个尺寸版本"), the active size among them
// ("当前封面尺寸不存在"), then per variant in key order its key against its
// size ("封面尺寸与版本标识不一致") and validate_cover's message unwrapped.
Result<CoverGroup> deserialize_cover_group(const Json& value);

Json serialize_cover_group(const CoverGroup& group);

// The variant with exactly that key, or null.
const Cover* find_cover_variant(const CoverGroup& group, std::string_view size_key) noexcept;

}  // namespace vantrel::cover
