#include "engine/render/Window.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/render/ScreenshotWriter.h"
#include "engine/render/SdlDrivers.h"

namespace ve {

class Window::WindowRenderer : public SdlRenderer {
public:
    explicit WindowRenderer(SDL_Renderer* renderer) : SdlRenderer(renderer) {}
    ~WindowRenderer() override { destroyRenderer(); }

    std::string capturePath;  // the next frame goes to this picture too (empty: none)
    int captureFailures = 0;
    ScreenshotWriter pictures;  // written behind the frames

protected:
    void backendEndFrame() override {
        // Read before presenting: afterwards the back buffer's contents are undefined.
        if (!capturePath.empty() && !capture()) ++captureFailures;
        capturePath.clear();
        SDL_RenderPresent(sdl());
    }

private:
    bool capture() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(sdl(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
        rgba.resize(std::size_t(w) * h * 4);
        if (SDL_RenderReadPixels(sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
            log("Window: cannot read the frame back: %s", SDL_GetError());
            return false;
        }
        // The window is opaque whatever its buffer keeps in the alpha channel.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        return pictures.savePixels(capturePath, w, h, rgba);
    }

    std::vector<uint8_t> rgba;  // the read-back, reused from capture to capture
};

namespace {

constexpr SDL_Keycode kBackKeys[] = {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK};

bool isBackKey(SDL_Keycode key) {
    for (SDL_Keycode k : kBackKeys)
        if (k == key) return true;
    return false;
}

// With no display to reach, SDL falls back by itself to drivers that draw
// into memory: a window nobody can see. Those count only when asked for by
// name (SDL_VIDEODRIVER), as tests and scripted runs do.
bool showsNothing() {
    constexpr const char* kInvisible[] = {"offscreen", "dummy"};
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver || (asked && *asked)) return false;
    for (const char* name : kInvisible)
        if (SDL_strcmp(driver, name) == 0) return true;
    return false;
}

} // namespace

namespace {

constexpr Uint32 kFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;

SDL_Renderer* makeNamed(SDL_Window* window, const char* name) {
    const int index = sdl_drivers::renderDriverIndex(name);
    return index >= 0 ? SDL_CreateRenderer(window, index, kFlags) : nullptr;
}

// Automatic is SDL's first choice: a GPU's renderer where there is one, and
// without a GPU its OpenGL renderer on Mesa's software OpenGL, which draws
// this game's frames in a window faster than SDL's software renderer does
// (bench_render_run --window).
SDL_Renderer* makeRenderer(SDL_Window* window, WindowRendering rendering) {
    if (rendering != WindowRendering::Automatic) {
        const char* name = rendering == WindowRendering::OpenGL ? sdl_drivers::kOpenGL : sdl_drivers::kSoftware;
        if (SDL_Renderer* renderer = makeNamed(window, name)) return renderer;
        log("Window: no %s renderer here; SDL chooses one", name);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, kFlags);
    return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

} // namespace

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, WindowRendering rendering) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("Window: no display: %s", SDL_GetError());
        return nullptr;
    }
    if (showsNothing()) {
        log("Window: no display (SDL fell back to its \"%s\" video driver, which shows nothing)",
            SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        log("Window: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = makeRenderer(window, rendering);
    if (!renderer) {
        log("Window: no renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(window, std::make_unique<WindowRenderer>(renderer)));
}

Window::Window(SDL_Window* window, std::unique_ptr<WindowRenderer> renderer)
    : window_(window), renderer_(std::move(renderer)) {}

Window::~Window() {
    renderer_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The video subsystem leaves its desktop-bus connection open until a full
    // quit; do that when no other part (audio) still uses SDL.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

Renderer* Window::getRenderer() const { return renderer_.get(); }

void Window::captureNextFrame(const std::string& path) { renderer_->capturePath = path; }

int Window::getCaptureFailures() {
    if (!renderer_->pictures.finish()) ++renderer_->captureFailures;
    return renderer_->captureFailures;
}

Size Window::getSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

Size Window::getPixelSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &w, &h);
    return {float(w), float(h)};
}

std::string Window::getRendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(SDL_GetRenderer(window_), &info) != 0) return "";
    return info.name;
}

bool Window::pollEvent(WindowEvent& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            out = {WindowEvent::Type::Quit, {}};
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                out = {WindowEvent::Type::Quit, {}};
                return true;
            }
            // Focus comes and goes with other windows (and never comes
            // without a window manager): only minimising sends the game to
            // the background.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                out = {WindowEvent::Type::Hidden, {}};
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                out = {WindowEvent::Type::Shown, {}};
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                out = {WindowEvent::Type::Exposed, {}};
                return true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || pointerDown_) break;
            pointerDown_ = true;
            out = {WindowEvent::Type::PointerDown, {float(e.button.x), float(e.button.y)}};
            return true;
        case SDL_MOUSEMOTION:
            if (!pointerDown_) break;
            out = {WindowEvent::Type::PointerMove, {float(e.motion.x), float(e.motion.y)}};
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !pointerDown_) break;
            pointerDown_ = false;
            out = {WindowEvent::Type::PointerUp, {float(e.button.x), float(e.button.y)}};
            return true;
        case SDL_MOUSEWHEEL:
            // As the system reports it: a player who chose "natural" scrolling
            // gets it here too.
            out = {WindowEvent::Type::Wheel, {float(e.wheel.mouseX), float(e.wheel.mouseY)},
                   {e.wheel.preciseX, e.wheel.preciseY}};
            return true;
        case SDL_KEYUP:
            if (e.key.repeat || !isBackKey(e.key.keysym.sym)) break;
            out = {WindowEvent::Type::Back, {}};
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace ve
