#include "engine/render/OffscreenGlRenderer.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/SdlDrivers.h"

namespace ve {

namespace {

constexpr const char* kVideoDriver = "offscreen";

// The video subsystem on the off-screen driver, unless a window (or another
// renderer of this kind) has it up already. The driver is asked for over
// SDL_VIDEODRIVER too (a hint of normal priority gives way to it: with
// "x11" there, an off-screen renderer needed a display), and the hint is put
// back at once, so that a window opened later finds the display.
bool startVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const char* previous = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool fromEnvironment = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    const std::string kept = previous ? previous : "";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, kVideoDriver, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // back to the environment's, if any
    if (previous && !fromEnvironment) SDL_SetHint(SDL_HINT_VIDEODRIVER, kept.c_str());
    return started;
}

} // namespace

std::unique_ptr<OffscreenGlRenderer> OffscreenGlRenderer::create(int pixelsWide, int pixelsHigh) {
    if (!startVideo()) {
        log("OffscreenGlRenderer: no off-screen video: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    const int driver = sdl_drivers::renderDriverIndex(sdl_drivers::kOpenGL);
    if (driver >= 0)
        window = SDL_CreateWindow("velvo", 0, 0, pixelsWide, pixelsHigh, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) renderer = SDL_CreateRenderer(window, driver, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    int w = 0, h = 0;
    if (renderer) SDL_GetRendererOutputSize(renderer, &w, &h);
    if (!renderer || w != pixelsWide || h != pixelsHigh) {
        log("OffscreenGlRenderer: no %dx%d OpenGL drawing here: %s", pixelsWide, pixelsHigh,
            driver < 0 ? "SDL has no OpenGL renderer" : renderer ? "wrong output size" : SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<OffscreenGlRenderer>(new OffscreenGlRenderer(window, renderer, w, h));
}

OffscreenGlRenderer::OffscreenGlRenderer(SDL_Window* window, SDL_Renderer* renderer, int width, int height)
    : PixelRenderer(renderer, Kind::OpenGL), window_(window), width_(width), height_(height) {}

OffscreenGlRenderer::~OffscreenGlRenderer() {
    destroyRenderer();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Nothing shows the window: the frame is complete once the commands are sent.
void OffscreenGlRenderer::backendEndFrame() { SDL_RenderFlush(sdl()); }

void OffscreenGlRenderer::readPixelsInto(std::vector<uint8_t>& rgba) const {
    rgba.resize(std::size_t(width_) * height_ * 4);
    SDL_Texture* current = SDL_GetRenderTarget(sdl());
    if (current) SDL_SetRenderTarget(sdl(), nullptr);
    if (SDL_RenderReadPixels(sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) != 0)
        log("OffscreenGlRenderer: cannot read the picture back: %s", SDL_GetError());
    if (current) SDL_SetRenderTarget(sdl(), current);
}

Color4B OffscreenGlRenderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    uint8_t p[4] = {};
    const SDL_Rect one{x, y, 1, 1};
    SDL_RenderReadPixels(sdl(), &one, SDL_PIXELFORMAT_RGBA32, p, 4);
    return {p[0], p[1], p[2], p[3]};
}

namespace sdl_drivers {

int renderDriverIndex(const char* name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

} // namespace sdl_drivers

} // namespace ve
