#pragma once
// The limits of custom scenes as announced to agents.

#include <cstdint>

#include "base/json.h"

namespace vantrel::graphics {

struct SceneLimits {
    std::uint64_t elements = 128;
    std::uint64_t group_depth = 8;
    std::uint64_t images = 8;
    std::uint64_t duration_seconds = 60;
    std::uint64_t serialized_parameter_bytes = 262144;
};

inline constexpr SceneLimits kSceneLimits{};

// {elements, groupDepth, images, durationSeconds, serializedParameterBytes}.
Json scene_limits_json(const SceneLimits& limits = kSceneLimits);

}  // namespace vantrel::graphics
