/*
 * Draws antialiased shapes, pictures and text into an RGBA pixel buffer held in memory and saves
 * it as a PNG. Shapes become closed contours, raster turns these into a coverage value per pixel,
 * and fill passes that to blend, which applies the clip and composites the colour. Text and
 * stamped pictures skip the contours and go straight to blend, while inkEdges recolours finished
 * pixels directly. Coordinates are in pixels with y growing downwards. Text needs the label font,
 * which is shared by all canvases and has to be opened first.
 */
#include "assets/Canvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velvo_assets {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSubRows = 4;  // vertical samples per pixel; horizontal coverage is exact
constexpr Rgba kOpaqueWhite{255, 255, 255, 255};

// One font serves every canvas. Drawing text changes its size and outline, so code using it must
// set the size it needs and not rely on the one left behind.
TTF_Font* gFont = nullptr;

// Adding a half before the cut rounds to the nearest value. The clamp comes first, so the largest
// input is 255.5, which still becomes 255 and does not wrap.
uint8_t clampByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Adds `weight` × the overlap of [xa, xb) with each pixel column to `cov`.
void addSpan(std::vector<float>& cov, float xa, float xb, float weight) {
    const float w = static_cast<float>(cov.size());
    xa = std::clamp(xa, 0.0f, w);
    xb = std::clamp(xb, 0.0f, w);
    if (xb <= xa) return;
    const int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
    if (ia == ib) {
        cov[ia] += (xb - xa) * weight;
        return;
    }
    // The first and last columns get their partial overlap, those between get the full weight. A
    // span from 1.25 to 3.5 at weight 0.25 adds 0.1875 to column 1, 0.25 to column 2 and 0.125 to
    // column 3.
    cov[ia] += (ia + 1 - xa) * weight;
    for (int i = ia + 1; i < ib; ++i) cov[i] += weight;
    // A span ending exactly at the right border has ib equal to the column count, and there is no
    // such column to write.
    if (ib < static_cast<int>(cov.size())) cov[ib] += (xb - ib) * weight;
}

} // namespace

// Factors above 1 brighten until a channel stops at 255; alpha is left alone.
Rgba Rgba::scaled(float k) const { return {clampByte(r * k), clampByte(g * k), clampByte(b * k), a}; }
Rgba Rgba::withAlpha(uint8_t alpha) const { return {r, g, b, alpha}; }
float Rgba::luminance() const { return (0.299f * r + 0.587f * g + 0.114f * b) / 255.0f; }

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<std::size_t>(width) * height * 4, 0) {}

// Composites with the usual "over" rule on colours not multiplied by alpha. There is no bounds
// check, so callers must pass a pixel inside the canvas.
void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (!clip_.empty()) coverage *= clip_[static_cast<std::size_t>(y) * width_ + x];
    const float sa = std::clamp(coverage, 0.0f, 1.0f) * c.a / 255.0f;
    // Besides saving work, this keeps oa above zero for the division below.
    if (sa <= 0) return;
    uint8_t* d = &px_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const float da = d[3] / 255.0f;
    const float oa = sa + da * (1 - sa);
    // White at coverage 0.5 over opaque black gives sa 0.5 and oa 1, so each channel becomes
    // 127.5, rounded to 128. Over a clear pixel da is 0 and the source colour comes through
    // undimmed.
    auto mix = [&](uint8_t s, uint8_t dst) { return clampByte((s * sa + dst * da * (1 - sa)) / oa); };
    d[0] = mix(c.r, d[0]);
    d[1] = mix(c.g, d[1]);
    d[2] = mix(c.b, d[2]);
    d[3] = clampByte(oa * 255.0f);
}

// Scans each pixel row at four heights, finds where the contours cross that height and fills
// between pairs of crossings. Contours need not repeat their first point. Winding does not matter:
// a contour inside another cuts a hole.
void Canvas::raster(const std::vector<Contour>& contours, const std::function<void(int, int, float)>& cover) const {
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
    for (const Contour& c : contours)
        for (const Pt& p : c) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    const int row0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int row1 = std::min(height_ - 1, static_cast<int>(std::ceil(maxY)));
    const int col0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int col1 = std::min(width_ - 1, static_cast<int>(std::ceil(maxX)));
    // Without points the bounds keep their starting values, minimum above maximum, so an empty
    // shape also leaves here.
    if (row0 > row1 || col0 > col1) return;

    std::vector<float> cov(width_, 0.0f);
    std::vector<float> xs;
    for (int row = row0; row <= row1; ++row) {
        // Clearing just the shape's own columns is enough, because crossings lie between its
        // leftmost and rightmost points.
        std::fill(cov.begin() + col0, cov.begin() + col1 + 1, 0.0f);
        for (int s = 0; s < kSubRows; ++s) {
            // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the row, each the middle of its
            // quarter.
            const float sy = row + (s + 0.5f) / kSubRows;
            xs.clear();
            for (const Contour& c : contours)
                for (std::size_t i = 0; i < c.size(); ++i) {
                    const Pt& a = c[i];
                    const Pt& b = c[(i + 1) % c.size()];
                    // One end counts and the other does not, so a vertex shared by two edges
                    // passed on the way down is counted once. Horizontal edges fail both tests,
                    // which also keeps the division below from dividing by zero.
                    if ((a.y <= sy && sy < b.y) || (b.y <= sy && sy < a.y))
                        xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
                }
            std::sort(xs.begin(), xs.end());
            // Crossings at 2, 4, 6 and 8, as in a ring, fill 2 to 4 and 6 to 8 and leave the
            // middle open.
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) addSpan(cov, xs[i], xs[i + 1], 1.0f / kSubRows);
        }
        for (int col = col0; col <= col1; ++col)
            if (cov[col] > 0) cover(col, row, std::min(1.0f, cov[col]));
    }
}

void Canvas::fill(const std::vector<Contour>& contours, Rgba colour,
                  const std::function<float(float, float)>& alphaAt) {
    raster(contours, [&](int col, int row, float coverage) {
        // The optional alpha function is asked at the pixel's centre, hence the half; without one
        // the colour is even.
        const float k = alphaAt ? alphaAt(col + 0.5f, row + 0.5f) : 1.0f;
        blend(col, row, colour, coverage * k);
    });
}

void Canvas::setClip(const std::vector<Contour>& contours) {
    // The mask is built from raw coverage and not through blend, so a new clip replaces the old
    // one instead of narrowing it. Contours that cover nothing give a mask of zeros, which blocks
    // all later blending.
    std::vector<float> mask(static_cast<std::size_t>(width_) * height_, 0.0f);
    raster(contours, [&](int col, int row, float coverage) { mask[static_cast<std::size_t>(row) * width_ + col] = coverage; });
    clip_ = std::move(mask);
}

// An empty mask means no clipping, which is what blend tests for.
void Canvas::clearClip() { clip_.clear(); }

void Canvas::inkEdges(Rgba ink, float thickness) {
    if (thickness <= 0) return;
    // Distance from each pixel to the nearest clear one, by a two-pass chamfer
    // (1 along, √2 across): linear in the picture's size. A partly covered
    // edge pixel starts as far in as it is opaque; outside the picture is clear.
    constexpr float kFar = 1e9f, kDiagonal = 1.41421356f;
    const int w = width_, h = height_;
    std::vector<float> d(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < d.size(); ++i) {
        const uint8_t a = px_[i * 4 + 3];
        d[i] = a == 0 ? 0.0f : a == 255 ? kFar : a / 255.0f;
    }
    // Beyond the border the distance is -0.5, so a border pixel ends up at most 0.5 deep and gets
    // ink even where the shape runs off the picture.
    auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? -0.5f : d[static_cast<std::size_t>(y) * w + x]; };
    // This pass carries distances from the left and from above; the next runs backwards and
    // carries them from the right and from below. Both are needed before the values are final.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float& v = d[static_cast<std::size_t>(y) * w + x];
            v = std::min({v, at(x - 1, y) + 1, at(x, y - 1) + 1, at(x - 1, y - 1) + kDiagonal, at(x + 1, y - 1) + kDiagonal});
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            float& v = d[static_cast<std::size_t>(y) * w + x];
            v = std::min({v, at(x + 1, y) + 1, at(x, y + 1) + 1, at(x + 1, y + 1) + kDiagonal, at(x - 1, y + 1) + kDiagonal});
        }
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (px_[i * 4 + 3] == 0) continue;
        // The ink fades out over one pixel. At thickness 2, a depth of 1 is fully inked, 2 is half
        // inked and 3 is untouched.
        const float k = std::clamp(thickness + 0.5f - d[i], 0.0f, 1.0f) * ink.a / 255.0f;
        if (k <= 0) continue;
        uint8_t* q = &px_[i * 4];
        // Recolour only: the pixel keeps its own alpha.
        q[0] = clampByte(q[0] * (1 - k) + ink.r * k);
        q[1] = clampByte(q[1] * (1 - k) + ink.g * k);
        q[2] = clampByte(q[2] * (1 - k) + ink.b * k);
    }
}

Contour roundRectContour(float x0, float y0, float x1, float y1, float radius) {
    // No corner may exceed half the shorter side. The box must be given with x0 <= x1 and y0 <=
    // y1, since the upper limit of the clamp must not fall below 0.
    radius = std::clamp(radius, 0.0f, std::min(x1 - x0, y1 - y0) / 2);
    Contour c;
    if (radius < 0.5f) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // A radius of 20 gives 10 steps of 9 degrees per corner.
    const int steps = std::clamp(static_cast<int>(radius / 2), 3, 16);
    // The order is top right, bottom right, bottom left, top left, matching the angles below,
    // which start at -90 degrees and go on by 90 per corner. Changing one without the other would
    // twist the outline.
    const Pt centres[4] = {{x1 - radius, y0 + radius}, {x1 - radius, y1 - radius},
                           {x0 + radius, y1 - radius}, {x0 + radius, y0 + radius}};
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= steps; ++i) {
            const float t = (-90.0f + 90.0f * corner + 90.0f * i / steps) * kPi / 180.0f;
            c.push_back({centres[corner].x + radius * std::cos(t), centres[corner].y + radius * std::sin(t)});
        }
    return c;
}

Contour ellipseContour(float cx, float cy, float rx, float ry, int segments) {
    // Without a given count the larger radius decides, about one segment per pixel of it: 40 gives
    // 40, with limits of 12 and 96.
    if (segments <= 0) segments = std::clamp(static_cast<int>(std::max(rx, ry)), 12, 96);
    Contour c;
    for (int i = 0; i < segments; ++i) {
        const float t = 2 * kPi * i / segments;
        c.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return c;
}

void Canvas::rect(float x0, float y0, float x1, float y1, Rgba colour) {
    fill(Contour{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
}

void Canvas::roundRect(float x0, float y0, float x1, float y1, float radius, Rgba colour) {
    fill(roundRectContour(x0, y0, x1, y1, radius), colour);
}

void Canvas::roundFrame(float x0, float y0, float x1, float y1, float radius, float t, Rgba colour) {
    // The inner outline cuts a hole in the outer one, leaving a band t wide. Its radius shrinks by
    // t as well, so the band keeps its width round the corners.
    fill({roundRectContour(x0, y0, x1, y1, radius),
          roundRectContour(x0 + t, y0 + t, x1 - t, y1 - t, std::max(0.0f, radius - t))},
         colour);
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, Rgba colour) {
    fill(ellipseContour(cx, cy, rx, ry), colour);
}

void Canvas::ring(float cx, float cy, float rOuter, float rInner, Rgba colour) {
    fill({ellipseContour(cx, cy, rOuter, rOuter), ellipseContour(cx, cy, rInner, rInner)}, colour);
}

void Canvas::glow(float cx, float cy, float rx, float ry, Rgba colour, float hardness) {
    fill(std::vector<Contour>{ellipseContour(cx, cy, rx, ry)}, colour, [=](float x, float y) {
        // Distance relative to the radii: 0 at the centre, 1 on the ellipse. Both radii must
        // therefore be nonzero.
        const float d = std::sqrt(((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry));
        if (d <= hardness) return 1.0f;
        // Past the hard core the alpha falls off as a square. With hardness 0.5, a point at 0.75
        // gives t = 0.5 and alpha 0.25. The small minimum keeps the division defined at hardness
        // 1.
        const float t = std::clamp((d - hardness) / std::max(1e-3f, 1 - hardness), 0.0f, 1.0f);
        return (1 - t) * (1 - t);
    });
}

void Canvas::line(float x0, float y0, float x1, float y1, float thickness, Rgba colour) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to take a normal from and draws nothing, whereas
    // capsule draws a dot.
    if (len <= 0) return;
    const float nx = -dy / len * thickness / 2, ny = dx / len * thickness / 2;
    fill(Contour{{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, colour);
}

void Canvas::capsule(float x0, float y0, float x1, float y1, float thickness, Rgba colour) {
    const float r = thickness / 2;
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-3f) return ellipse(x0, y0, r, r, colour);
    const float a = std::atan2(dy, dx);
    const int steps = std::clamp(static_cast<int>(r), 6, 24);
    Contour c;
    for (int i = 0; i <= steps; ++i) {  // round end at (x1, y1), then at (x0, y0)
        // The first arc runs from -90 to +90 degrees about the line's direction and the second
        // carries on from +90 to +270. The long sides come from joining the two arcs, so both must
        // turn the same way.
        const float t = a - kPi / 2 + kPi * i / steps;
        c.push_back({x1 + r * std::cos(t), y1 + r * std::sin(t)});
    }
    for (int i = 0; i <= steps; ++i) {
        const float t = a + kPi / 2 + kPi * i / steps;
        c.push_back({x0 + r * std::cos(t), y0 + r * std::sin(t)});
    }
    fill(c, colour);
}

void Canvas::polyline(const Contour& points, float thickness, Rgba colour, bool closed) {
    // Painted as one mask so that overlapping joints do not darken a
    // translucent colour twice.
    Canvas mask(width_, height_);
    const std::size_t n = points.size();
    // Three points make two segments when open and three when closed, the last one leading back to
    // the first point.
    for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        const Pt& a = points[i];
        const Pt& b = points[(i + 1) % n];
        mask.capsule(a.x, a.y, b.x, b.y, thickness, kOpaqueWhite);
    }
    // A single open point makes no segment, so it is drawn here as a round dot.
    if (n == 1) mask.ellipse(points[0].x, points[0].y, thickness / 2, thickness / 2, kOpaqueWhite);
    for (std::size_t i = 0; i < mask.px_.size(); i += 4)
        if (mask.px_[i + 3] > 0) {
            const std::size_t p = i / 4;
            // The mask has no clip of its own, so this canvas's clip takes effect here, and just
            // once.
            blend(static_cast<int>(p % width_), static_cast<int>(p / width_), colour, mask.px_[i + 3] / 255.0f);
        }
}

void Canvas::stampImage(const uint8_t* rgba, int sw, int sh, int x, int y, int w, int h) {
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
    for (int ty = 0; ty < h; ++ty)
        for (int tx = 0; tx < w; ++tx) {
            const int px = x + tx, py = y + ty;
            if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
            // Each target pixel averages the block of source pixels it covers: shrinking 10
            // columns to 4, target column 1 reads source columns 2 to 4. When enlarging, the block
            // would be empty, so it is held at one pixel or more.
            const int x0 = tx * sw / w, x1 = std::max(x0 + 1, (tx + 1) * sw / w);
            const int y0 = ty * sh / h, y1 = std::max(y0 + 1, (ty + 1) * sh / h);
            // Colour weighted by alpha, so clear pixels do not darken the edges.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* q = rgba + (static_cast<std::size_t>(sy) * sw + sx) * 4;
                    const float k = q[3] / 255.0f;
                    r += q[0] * k;
                    g += q[1] * k;
                    b += q[2] * k;
                    a += k;
                }
            if (a <= 0) continue;
            const float n = static_cast<float>((x1 - x0) * (y1 - y0));
            // The mean alpha becomes the coverage and the colour is divided by the alpha sum. One
            // opaque red pixel among three clear ones gives pure red at coverage 0.25.
            blend(px, py, Rgba{clampByte(r / a), clampByte(g / a), clampByte(b / a), 255}, a / n);
        }
}

bool openLabelFont(const std::string& ttfPath, std::string& error) {
    // An open font stays in use and the path is then ignored; to change fonts, call closeLabelFont
    // first.
    if (gFont) return true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start the font renderer: ") + TTF_GetError();
        return false;
    }
    gFont = TTF_OpenFont(ttfPath.c_str(), 64);
    if (!gFont) {
        error = "cannot open the label font " + ttfPath + ": " + TTF_GetError();
        return false;
    }
    return true;
}

void closeLabelFont() {
    if (gFont) TTF_CloseFont(gFont);
    // Clearing the pointer makes a second close do nothing, lets the font be opened again and
    // makes text refuse to draw until then.
    gFont = nullptr;
}

bool Canvas::text(const std::string& utf8, float x0, float y0, float x1, float y1, Rgba colour, float maxSize,
                  const Rgba* rim) {
    constexpr int kMinReadable = 8;
    // Counted before the checks, so refused calls count too.
    ++textCalls_;
    if (!textAllowed_ || !gFont || utf8.empty()) return false;
    const float boxW = x1 - x0, boxH = y1 - y0;
    if (boxW <= 0 || boxH <= 0) return false;

    // Measure at a reference size; glyph metrics scale nearly linearly.
    std::vector<std::string> lines;
    // Splits at line breaks. A trailing break leaves an empty last line, which still takes up
    // height.
    for (std::size_t start = 0;;) {
        const auto nl = utf8.find('\n', start);
        lines.push_back(utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    constexpr int kReference = 64;
    TTF_SetFontSize(gFont, kReference);
    // Starting at 1 keeps the division by the width defined when no line could be measured.
    int widest = 1;
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(gFont, l.empty() ? " " : l.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    const float tall = static_cast<float>(TTF_FontLineSkip(gFont) * lines.size());
    // The tightest limit wins. Text 320 wide and 80 tall at size 64, in a box of 160 x 60 with
    // maximum size 48, gives ratios 0.5, 0.75 and 0.75, so size 32.
    int size = static_cast<int>(kReference * std::min({boxW / widest, boxH / tall, maxSize / kReference}));
    if (size < kMinReadable) return false;
    TTF_SetFontSize(gFont, size);
    // A size picked from the reference may still overflow by a pixel or two.
    for (; size >= kMinReadable; TTF_SetFontSize(gFont, --size)) {
        int w = 0;
        for (const std::string& l : lines) {
            int lw = 0, lh = 0;
            TTF_SizeUTF8(gFont, l.empty() ? " " : l.c_str(), &lw, &lh);
            w = std::max(w, lw);
        }
        if (w <= boxW && TTF_FontLineSkip(gFont) * static_cast<int>(lines.size()) <= boxH) break;
    }
    // The loop can also end without a fit, having dropped below the readable minimum; nothing has
    // been drawn by then.
    if (size < kMinReadable) return false;

    // Without a given rim, light text gets a dark edge and dark text a light one.
    const Rgba edge = rim ? *rim : colour.luminance() > 0.5f ? Rgba{25, 25, 25, 255} : Rgba{245, 245, 245, 255};
    // Size 32 gives an outline of 2; sizes below 14 would give 0 and are raised to 1.
    const int outline = std::max(1, size / 14);
    auto render = [&](Rgba c, int outlineWidth) {
        TTF_SetFontOutline(gFont, outlineWidth);
        const SDL_Color sc{c.r, c.g, c.b, 255};
        // A wrap width of 0 breaks lines just at the line breaks in the text, as they were
        // measured above.
        SDL_Surface* raw = TTF_RenderUTF8_Blended_Wrapped(gFont, utf8.c_str(), sc, 0);
        // The outline belongs to the shared font, so it is taken off at once, even after a failed
        // render, or later measuring would include it.
        TTF_SetFontOutline(gFont, 0);
        if (!raw) return static_cast<SDL_Surface*>(nullptr);
        // Brings the pixels into R, G, B, A byte order, which stamp reads directly.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        return s;
    };
    // Both layers are rendered before either is painted, so a failure leaves the canvas unchanged.
    SDL_Surface* back = render(edge, outline);
    SDL_Surface* front = render(colour, 0);
    if (!back || !front) {
        if (back) SDL_FreeSurface(back);
        if (front) SDL_FreeSurface(front);
        return false;
    }
    // Both surfaces share one centre: the outline run is 2 × outline wider.
    auto stamp = [&](SDL_Surface* s) {
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const auto* p = static_cast<const uint8_t*>(s->pixels);
        for (int ty = 0; ty < s->h; ++ty)
            for (int tx = 0; tx < s->w; ++tx) {
                // Rows are stepped by the surface's pitch, which may be larger than the width
                // times 4.
                const uint8_t* q = p + ty * s->pitch + tx * 4;
                if (q[3] == 0) continue;
                const int x = static_cast<int>(std::lround(cx - s->w / 2.0f)) + tx;
                const int y = static_cast<int>(std::lround(cy - s->h / 2.0f)) + ty;
                if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
                // The surfaces were rendered opaque, so the text colour's alpha is applied here,
                // to the rim as well as to the letters.
                blend(x, y, Rgba{q[0], q[1], q[2], 255}, q[3] / 255.0f * colour.a / 255.0f);
            }
    };
    // The rim goes first, and the letters then cover its middle.
    stamp(back);
    stamp(front);
    SDL_FreeSurface(back);
    SDL_FreeSurface(front);
    return true;
}

bool Canvas::savePng(const std::string& path, std::string& error) const {
    // The surface borrows this canvas's pixels without copying them, so freeing it leaves them
    // alone. The const cast is there because SDL takes a writable pointer.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px_.data()), width_, height_, 32,
                                                        width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    // The picture is written under a temporary name and then renamed, so a failed write leaves no
    // half-finished file at the real path. Both failure branches remove the temporary file.
    const std::string temp = path + ".part";
    const bool ok = IMG_SavePNG(s, temp.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) {
        error = IMG_GetError();
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace velvo_assets
