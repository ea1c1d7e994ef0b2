#pragma once
// Replacing the running scene through a fade via black: the running scene
// darkens over the first half, the new scene is made and shown under a black
// cover that clears over the second half. Taps are swallowed while either
// cover is up. Game thread only.
#include <functional>

namespace ve {
class Scene;
}

class SceneFade {
public:
    static constexpr float kSeconds = 0.4f;  // the whole fade
    // Darkens the running scene, then runs `make` and replaces the running
    // scene with what it answers (nothing if it answers null). With no running
    // scene the new one is shown at once.
    static void replaceWith(std::function<ve::Scene*()> make);
    // Whether a cover of a fade is up over `scene` (taps are swallowed).
    static bool isFading(const ve::Scene* scene);
};
