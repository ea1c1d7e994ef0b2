/*
 * Turns one frame of aiming into the gun's next rotation, while the caller's variables carry
 * direction and acceleration between calls.
 */
#include "combat/AimSweep.h"

#include <algorithm>

float AimSweep::step(float rotation, bool aiming, bool& sweep_down, float& sweep_time, float h, float g) {
    float r = rotation;
    if (aiming) {
        if (sweep_down) {
            sweep_time += g;
            r -= h * std::min(1.0f, std::max(0.0f, sweep_time));
        } else {
            sweep_time = 0;
            r += 1;
        }
    }
    // Checked after the move, so the angle can pass 90 or 30 by up to one step before turning.
    if (r > 90) {
        sweep_down = true;
    } else if (r < 30) {
        sweep_down = false;
    }
    return r;
}
