#pragma once
// Internal to engine/render: finding SDL's renderers by name.

namespace ve::sdl_drivers {

constexpr const char* kSoftware = "software";
constexpr const char* kOpenGL = "opengl";

// SDL's index of the render driver called `name`, or -1 when SDL has none.
int renderDriverIndex(const char* name);

} // namespace ve::sdl_drivers
