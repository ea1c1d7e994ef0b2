#pragma once
// Constants shared by the two readers and writers of skeleton data (private to
// engine/skeleton).
#include <string_view>

#include "engine/render/Renderer.h"

namespace ve {

inline constexpr std::string_view kSkeletonFormatName = "velvo-skeleton";
inline constexpr int kSkeletonFormatVersion = 1;
// The compact form starts with these four bytes and the version byte.
inline constexpr char kSkeletonBinaryMagic[4] = {'V', 'S', 'K', 'L'};

struct BlendModeName {
    BlendMode mode;
    std::string_view name;
};
inline constexpr BlendModeName kBlendModeNames[] = {
    {BlendMode::Normal, "normal"},     {BlendMode::Additive, "additive"}, {BlendMode::Multiply, "multiply"},
    {BlendMode::NonPremultiplied, "straight"}, {BlendMode::None, "opaque"},
};

inline std::string_view blendModeName(BlendMode mode) {
    for (const BlendModeName& entry : kBlendModeNames)
        if (entry.mode == mode) return entry.name;
    return "normal";
}
inline bool blendModeFromName(std::string_view name, BlendMode& out) {
    for (const BlendModeName& entry : kBlendModeNames)
        if (entry.name == name) {
            out = entry.mode;
            return true;
        }
    return false;
}

} // namespace ve
