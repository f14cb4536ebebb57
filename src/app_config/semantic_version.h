#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build
// identifiers), with the precedence that decides whether one is newer.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel::app_config {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
    std::vector<std::string> build;        // after "+"; no part of precedence

    std::string to_string() const;
};

// Strict: no leading "v", no leading zeros in numbers, no empty identifiers.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Precedence: build identifiers are ignored, a pre-release ranks below its
// release, numeric identifiers rank below alphanumeric ones.
std::strong_ordering compare_semantic_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace vantrel::app_config
