#pragma once
// One text member of a JSON object read off the start of its text, the
// rest of the document skipped unread: finding which project a folder holds
// needs its id, not a tree of its history.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

struct TopLevelString {
    enum class Outcome {
        found,       // `text` holds the member's decoded text
        absent,      // the object ends without the member, or its value is no text
        incomplete,  // the text ends before the member or the object does
        malformed,   // not an object, or broken before the member
    };
    Outcome outcome = Outcome::malformed;
    std::string text;
};

// The first member named `key` of the object that `text` begins; members
// before it are skipped by their brackets and quotes, not checked. A key
// repeated later is not looked for: every document this program writes
// holds each key once.
TopLevelString scan_top_level_string(std::string_view text, std::string_view key);

}  // namespace vantrel
