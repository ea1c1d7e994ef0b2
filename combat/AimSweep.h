#pragma once
// The player's aiming sweep, one frame at a time. While aiming, the gun lifts
// (its rotation falls) with a speed that grows by h × g degrees a frame up to h
// degrees a frame; below 30 degrees it comes back down at 1 degree a frame and
// past 90 it lifts again. The sweep counts frames, not time; the gameplay
// layer keeps the state and calls step once per frame.
struct AimSweep {
    // Advances one frame from `rotation` (degrees) with the gun's sweep h and
    // g (Shop::get_gun_handling) and returns the new rotation. `sweep_down`:
    // the rotation is decreasing; `sweep_time`: accumulated acceleration of
    // the lifting, restarted at each turn to lowering. With `aiming` false the
    // rotation is kept.
    static float step(float rotation, bool aiming, bool& sweep_down, float& sweep_time, float h, float g);
};
