#pragma once
// The desktop window: an SDL window with its renderer backend and its input,
// translated into a few plain events so the shell never sees SDL.
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/render/SdlRenderer.h"

struct SDL_Window;

namespace ve {

struct WindowEvent {
    enum class Type {
        Quit,         // the window was closed
        PointerDown,  // left mouse button (or a finger) pressed
        PointerMove,  // moved while pressed
        PointerUp,
        Wheel,        // the mouse wheel turned; `wheel` holds the notches
        Back,         // Esc, Backspace or the platform's back key, on release
        Hidden,       // minimised or hidden: the application goes to the background
        Shown,        // restored or shown again
        Exposed,      // part of the window must be drawn again
    };
    WindowEvent() = default;
    WindowEvent(Type t, Vec2 at, Vec2 notches = {}) : type(t), position(at), wheel(notches) {}

    Type type = Type::Quit;
    Vec2 position;  // window coordinates, origin top-left, y down (pointer events)
    Vec2 wheel;     // Wheel: notches, y > 0 away from the user, x > 0 to the right
};

// Which of SDL's renderers draws a window.
enum class WindowRendering {
    Automatic,  // SDL's first choice: a GPU's, or OpenGL on Mesa's software OpenGL, or software
    Software,   // SDL's software renderer
    OpenGL,     // SDL's OpenGL renderer (Mesa's software OpenGL without a GPU)
};

class Window {
public:
    // Null (one log line) when no display can be had; a driver that shows
    // nothing (offscreen, dummy) counts only when SDL_VIDEODRIVER names it. A
    // renderer asked for by name that cannot be made gives way to SDL's first
    // choice (one log line).
    static std::unique_ptr<Window> open(const std::string& title, int width, int height,
                                        WindowRendering rendering = WindowRendering::Automatic);
    ~Window();

    // Owned by the window; valid while it lives.
    Renderer* getRenderer() const;
    // In window coordinates (what pointer positions use).
    Size getSize() const;
    // The drawable's pixels (larger than getSize() on high-density screens).
    Size getPixelSize() const;
    // The next frame drawn is also written to a PNG at `path`, as it shows.
    void captureNextFrame(const std::string& path);
    // Captures that could not be read back or written (each logged), once
    // those still being written are on disk.
    int getCaptureFailures();
    // SDL's name of the renderer drawing the window ("opengl", "software", ...).
    std::string getRendererName() const;
    // Next pending event; false when there is none.
    bool pollEvent(WindowEvent& event);

private:
    class WindowRenderer;
    Window(SDL_Window* window, std::unique_ptr<WindowRenderer> renderer);
    SDL_Window* window_;
    std::unique_ptr<WindowRenderer> renderer_;
    bool pointerDown_ = false;
};

} // namespace ve
