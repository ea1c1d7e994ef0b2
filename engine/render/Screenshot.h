#pragma once
// Pictures of the running scene through the software backend, for headless
// checks and sharing.
#include <string>

#include "engine/base/Types.h"

namespace ve {

class PixelRenderer;

// Draws the director's running scene into `surface` (the director's own
// renderer is put back afterwards) and writes it as a PNG. False (logged) on
// failure.
bool saveScreenshot(PixelRenderer& surface, const std::string& path);
// The same with a surface made for the purpose; `pixels` zero = the
// director's frame size.
bool saveScreenshot(const std::string& path, Size pixels = Size());

} // namespace ve
