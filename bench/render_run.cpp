// What drawing the game costs: the seeded command-line run
// (`velvo --headless --autoplay --seed 7`, 36,000 frames at 720 × 1280) with
// every frame (or every Nth) drawn, side by side, by each renderer asked for:
// SDL's software renderer on a surface, SDL's OpenGL renderer off screen
// (Mesa's software OpenGL where there is no GPU), and with --window the
// same two in windows (needs a display, e.g. Xvfb). Each frame is timed in
// wall-clock time from the start of the scene walk until the picture is
// complete (presented, for a window, and a pixel read back), and in the drawing
// thread's CPU time (all of the software renderer's work; the OpenGL one
// draws on threads of its own as well).
//
// Every --compare frames the pictures of the headless renderers are compared
// pixel by pixel: a pixel differs when one channel differs by more than
// --tolerance. With --shots DIR they are also written there; with
// --reference DIR each is also compared with the picture of the same name
// there (written by an earlier build, say); --look FRAME (repeatable) writes
// that frame's pictures there too.
//
// With --worst N the N busiest frames by each clock are listed with what they
// drew and when they began on the monotonic clock (a profile recorded with
// `perf record -k CLOCK_MONOTONIC` can be cut to them with `perf report --time`).
// With --times FILE every drawn frame's figures are written there, a line per
// frame and renderer (its place in the report, the frame, wall and CPU ms), so
// that several runs can be put side by side frame by frame (the run is seeded:
// frame N draws the same scene in each), which tells a frame's own cost from a
// stall of the machine.
//
// A bench, not a test: it prints what it measured and exits 0.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/render/OffscreenGlRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Window.h"

#include "bench/support/CommandLineRun.h"

namespace {

struct Options {
    unsigned frames = 36000, every = 1, compare = 600, worst = 0;
    int width = 720, height = 1280;
    int tolerance = 24;
    bool window = false;
    std::string shots;
    std::vector<unsigned> looks;  // frames whose pictures go to the shots folder as well
    std::string only;  // draw with the renderers whose name contains this
    std::string reference;
    std::string times;  // every drawn frame's figures go here
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--window") {
            o.window = true;
        } else if (arg == "--frames" && hasValue) {
            o.frames = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--every" && hasValue) {
            o.every = std::max(1u, unsigned(std::strtoul(argv[++i], nullptr, 10)));
        } else if (arg == "--compare" && hasValue) {
            o.compare = std::max(1u, unsigned(std::strtoul(argv[++i], nullptr, 10)));
        } else if (arg == "--worst" && hasValue) {
            o.worst = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--tolerance" && hasValue) {
            o.tolerance = std::atoi(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2) return false;
        } else if (arg == "--reference" && hasValue) {
            o.reference = argv[++i];
        } else if (arg == "--only" && hasValue) {
            o.only = argv[++i];
        } else if (arg == "--look" && hasValue) {
            o.looks.push_back(unsigned(std::strtoul(argv[++i], nullptr, 10)));
        } else if (arg == "--shots" && hasValue) {
            o.shots = argv[++i];
        } else if (arg == "--times" && hasValue) {
            o.times = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

struct Difference {
    std::size_t differing = 0;
    int largest = 0;
};

// One renderer under test and what it took per drawn frame.
struct Contender {
    Contender(std::string n, ve::Renderer* r, ve::PixelRenderer* p = nullptr) : name(std::move(n)), renderer(r), pixels(p) {}
    std::string name;
    ve::Renderer* renderer = nullptr;
    ve::PixelRenderer* pixels = nullptr;  // null for windows
    std::vector<double> ms, cpuMs;
    std::vector<double> startedAt;  // seconds of the monotonic clock
    std::vector<unsigned> frameOf;
    std::vector<std::size_t> uploads;  // pictures uploaded in the frame
    std::vector<std::size_t> triangles, drawCalls, redrawn;  // redrawn: output pixels drawn again
    std::size_t mostTriangles = 0;
    std::vector<std::string> pictures;  // written to the shots folder
    std::vector<double> saveMs;         // reading each back and writing it
    std::size_t referenced = 0;         // of them compared with the reference folder
    Difference fromReference;
};

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void draw(Contender& c) {
    ve::Director* director = ve::Director::getInstance();
    const double cpu0 = threadMs();
    const auto t0 = std::chrono::steady_clock::now();
    director->setRenderer(c.renderer);
    director->drawScene();
    // The OpenGL renderer draws behind the caller's back.
    if (auto* sdl = dynamic_cast<ve::SdlRenderer*>(c.renderer)) sdl->finishDrawing();
    director->setRenderer(nullptr);
    c.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    c.startedAt.push_back(std::chrono::duration<double>(t0.time_since_epoch()).count());
    c.cpuMs.push_back(threadMs() - cpu0);
}


Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
    Difference d;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int worst = 0;
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(a[i + k]) - int(b[i + k])));
        d.largest = std::max(d.largest, worst);
        d.differing += worst > tolerance;
    }
    return d;
}

// Median, 95th percentile and the busiest frame of `ms`; the busiest of the
// frames that uploaded no picture too (a picture first seen, such as a new
// label's text, is paid for once).
void reportTimes(const Contender& c, const std::vector<double>& ms, const char* clock) {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t at = std::size_t(std::max_element(ms.begin(), ms.end()) - ms.begin());
    std::size_t steadyAt = ms.size();
    for (std::size_t i = 0; i < ms.size(); ++i)
        if (c.uploads[i] == 0 && (steadyAt == ms.size() || ms[i] > ms[steadyAt])) steadyAt = i;
    std::printf("    %-5s median %6.2f ms   p95 %6.2f ms   busiest %6.2f ms (frame %u, %zu uploads)", clock,
                sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100], ms[at], c.frameOf[at], c.uploads[at]);
    if (steadyAt < ms.size())
        std::printf("   busiest without uploads %6.2f ms (frame %u)", ms[steadyAt], c.frameOf[steadyAt]);
    std::printf("\n");
}

// The `count` busiest frames of `ms`, busiest first, with what they drew.
void reportWorst(const Contender& c, const std::vector<double>& ms, const char* clock, unsigned count,
                 double outputPixels) {
    std::vector<std::size_t> order(ms.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    count = unsigned(std::min<std::size_t>(count, order.size()));
    std::partial_sort(order.begin(), order.begin() + count, order.end(),
                      [&](std::size_t a, std::size_t b) { return ms[a] > ms[b]; });
    for (unsigned k = 0; k < count; ++k) {
        const std::size_t i = order[k];
        std::printf("      %-5s %6.2f ms  frame %5u  (wall %6.2f, cpu %6.2f, from %.6f s)", clock, ms[i],
                    c.frameOf[i], c.ms[i], c.cpuMs[i], c.startedAt[i]);
        if (i < c.uploads.size())
            std::printf("  uploads %zu, triangles %zu, draw calls %zu, %.0f %% drawn again", c.uploads[i],
                        c.triangles[i], c.drawCalls[i], 100.0 * double(c.redrawn[i]) / outputPixels);
        std::printf("\n");
    }
}

void report(const Contender& c, unsigned worst, double outputPixels) {
    if (c.ms.empty()) return;
    std::printf("  %s: %zu frames, most triangles %zu\n", c.name.c_str(), c.ms.size(), c.mostTriangles);
    reportTimes(c, c.ms, "wall");
    reportTimes(c, c.cpuMs, "cpu");
    if (!c.redrawn.empty()) {
        std::vector<std::size_t> sorted = c.redrawn;
        std::sort(sorted.begin(), sorted.end());
        std::printf("    drawn again: median %.0f %% of the picture, p95 %.0f %%\n",
                    100.0 * double(sorted[sorted.size() / 2]) / outputPixels,
                    100.0 * double(sorted[sorted.size() * 95 / 100]) / outputPixels);
    }
    if (worst > 0) {
        std::printf("    the busiest frames:\n");
        reportWorst(c, c.ms, "wall", worst, outputPixels);
        reportWorst(c, c.cpuMs, "cpu", worst, outputPixels);
    }
    if (!c.saveMs.empty()) {
        std::vector<double> sorted = c.saveMs;
        std::sort(sorted.begin(), sorted.end());
        std::printf("    screenshot (read back, PNG, file): median %.1f ms, slowest %.1f ms over %zu\n",
                    sorted[sorted.size() / 2], sorted.back(), sorted.size());
    }
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: bench_render_run [--frames N] [--every N] [--size WxH] [--compare N] [--tolerance T] "
                     "[--shots DIR [--look FRAME]...] [--reference DIR] [--only NAME] [--worst N] [--times FILE] [--window]\n");
        return 2;
    }
    // Made before the run so that the run's pictures are uploaded to each.
    std::unique_ptr<ve::PixelRenderer> software = ve::PixelRenderer::create(ve::PixelRenderer::Kind::Software, o.width, o.height);
    std::unique_ptr<ve::PixelRenderer> gl = ve::PixelRenderer::create(ve::PixelRenderer::Kind::OpenGL, o.width, o.height);
    std::unique_ptr<ve::Window> softwareWindow, glWindow;
    if (o.window) {
        softwareWindow = ve::Window::open("velvo bench", o.width, o.height, ve::WindowRendering::Software);
        glWindow = ve::Window::open("velvo bench", o.width, o.height, ve::WindowRendering::OpenGL);
    }

    std::vector<Contender> contenders;
    if (software) contenders.push_back({"headless, SDL software surface", software.get(), software.get()});
    if (gl) contenders.push_back({"headless, OpenGL off screen", gl.get(), gl.get()});
    for (ve::Window* window : {softwareWindow.get(), glWindow.get()})
        if (window) contenders.push_back({"window, SDL " + window->getRendererName() + " renderer", window->getRenderer()});
    if (o.window && !softwareWindow && !glWindow) std::printf("no window could be opened (no display?)\n");
    std::erase_if(contenders, [&](const Contender& c) { return c.name.find(o.only) == std::string::npos; });
    if (contenders.empty()) {
        std::printf("no renderer could be made\n");
        return 1;
    }

    bench::CommandLineRun run(7, {float(o.width), float(o.height)});
    Difference largest;
    std::size_t compared = 0;
    while (run.frames() < o.frames) {
        run.step();
        if (run.frames() % o.every != 0) continue;
        for (Contender& c : contenders) {
            draw(c);
            // The busiest picture so far, to look at.
            if (!o.shots.empty() && c.pixels && c.cpuMs.back() >= *std::max_element(c.cpuMs.begin(), c.cpuMs.end()))
                c.pixels->saveToFile(o.shots + "/busiest_" + ve::PixelRenderer::nameOf(c.pixels->getKind()) + ".png");
            if (!o.shots.empty() && c.pixels && std::find(o.looks.begin(), o.looks.end(), run.frames()) != o.looks.end())
                c.pixels->saveToFile(o.shots + "/look_" + std::to_string(run.frames()) + "_" +
                                     ve::PixelRenderer::nameOf(c.pixels->getKind()) + ".png");
            c.frameOf.push_back(run.frames());
            if (auto* sdl = dynamic_cast<ve::SdlRenderer*>(c.renderer)) {
                c.mostTriangles = std::max(c.mostTriangles, sdl->getTriangles());
                c.uploads.push_back(sdl->getUploadsThisFrame());
                c.triangles.push_back(sdl->getTriangles());
                c.drawCalls.push_back(sdl->getDrawCalls());
                c.redrawn.push_back(sdl->getRedrawnPixels());
            }
        }
        if (run.frames() % o.compare != 0) continue;
        std::vector<uint8_t> pictures[2];
        for (Contender& c : contenders) {
            if (!c.pixels) continue;
            std::vector<uint8_t>& mine = pictures[c.pixels == gl.get()];
            mine = c.pixels->readPixels();
            char name[64];
            std::snprintf(name, sizeof name, "/frame_%06u_%s.png", run.frames(),
                          ve::PixelRenderer::nameOf(c.pixels->getKind()));
            if (o.shots.empty()) continue;
            const auto t0 = std::chrono::steady_clock::now();
            c.pixels->saveToFile(o.shots + name);
            c.saveMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            c.pictures.push_back(name);
        }
        if (!pictures[0].empty() && !pictures[1].empty()) {
            const Difference d = compare(pictures[0], pictures[1], o.tolerance);
            ++compared;
            largest.differing = std::max(largest.differing, d.differing);
            largest.largest = std::max(largest.largest, d.largest);
        }
    }
    const std::string summary = run.summary();
    run.end();
    // With the run gone nothing else is in the picture cache.
    ve::TextureCache* cache = ve::TextureCache::getInstance();
    for (Contender& c : contenders) {
        for (const std::string& name : c.pictures) {
            ve::Texture2D* before = o.reference.empty() ? nullptr : cache->addImage(o.reference + name);
            ve::Texture2D* now = before ? cache->addImage(o.shots + name) : nullptr;
            if (!now) continue;
            const Difference d = compare(before->getPixels(), now->getPixels(), o.tolerance);
            ++c.referenced;
            c.fromReference.differing = std::max(c.fromReference.differing, d.differing);
            c.fromReference.largest = std::max(c.fromReference.largest, d.largest);
            cache->removeAllTextures();
        }
    }
    std::printf("render run: seed 7, %u frames at %dx%d, every %u drawn\n", run.frames(), o.width, o.height, o.every);
    for (const Contender& c : contenders) report(c, o.worst, double(o.width) * o.height);
    if (!o.times.empty()) {
        std::FILE* file = std::fopen(o.times.c_str(), "w");
        if (!file) std::printf("  cannot write %s\n", o.times.c_str());
        for (std::size_t k = 0; file && k < contenders.size(); ++k) {
            const Contender& c = contenders[k];
            for (std::size_t i = 0; i < c.ms.size(); ++i)
                std::fprintf(file, "%zu %u %.4f %.4f\n", k, c.frameOf[i], c.ms[i], c.cpuMs[i]);
        }
        if (file) std::fclose(file);
    }
    if (compared > 0)
        std::printf("  pictures compared: %zu; most pixels differing by more than %d in a channel: %zu of %d "
                    "(%.3f %%); largest channel difference %d\n",
                    compared, o.tolerance, largest.differing, o.width * o.height,
                    100.0 * double(largest.differing) / (double(o.width) * o.height), largest.largest);
    for (const Contender& c : contenders)
        if (c.referenced > 0)
            std::printf("  %s against %s: %zu pictures; most pixels differing by more than %d: %zu (%.3f %%); largest "
                        "channel difference %d\n",
                        c.name.c_str(), o.reference.c_str(), c.referenced, o.tolerance, c.fromReference.differing,
                        100.0 * double(c.fromReference.differing) / (double(o.width) * o.height),
                        c.fromReference.largest);
    std::printf("  %s\n", summary.c_str());
    return 0;
}
