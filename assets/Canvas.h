#pragma once
// An RGBA picture being drawn: anti-aliased filled outlines, soft glows and
// text, composited "over" in straight alpha, saved as PNG. Coordinates are
// pixels with y growing downwards (row 0 at the top), as in the file.
//
// A canvas may refuse text: pictures the world draws are mirrored and turned
// with their figures, so words on them would read backwards. Every call of
// the text painter is counted, refused or not, so that the generator can
// prove a picture was drawn without one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velvo_assets {

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Rgba scaled(float k) const;          // rgb × k (clamped), same alpha
    Rgba withAlpha(uint8_t alpha) const;
    float luminance() const;             // 0…1
};

struct Pt {
    float x = 0, y = 0;
};
using Contour = std::vector<Pt>;

class Canvas {
public:
    Canvas(int width, int height);  // fully transparent
    int width() const { return width_; }
    int height() const { return height_; }

    // Even-odd fill of one or more closed contours (holes are inner contours).
    // `alphaAt`, when given, multiplies the colour's alpha at each pixel centre.
    void fill(const std::vector<Contour>& contours, Rgba colour,
              const std::function<float(float x, float y)>& alphaAt = {});
    void fill(const Contour& contour, Rgba colour) { fill(std::vector<Contour>{contour}, colour); }
    void rect(float x0, float y0, float x1, float y1, Rgba colour);
    void roundRect(float x0, float y0, float x1, float y1, float radius, Rgba colour);
    // An outline of `thickness` along the inside of the rounded rectangle.
    void roundFrame(float x0, float y0, float x1, float y1, float radius, float thickness, Rgba colour);
    void ellipse(float cx, float cy, float rx, float ry, Rgba colour);
    void ring(float cx, float cy, float rOuter, float rInner, Rgba colour);
    // Alpha falls from the centre to nothing at the ellipse's edge; `hardness`
    // 0…1 keeps the centre solid for that share of the radius.
    void glow(float cx, float cy, float rx, float ry, Rgba colour, float hardness = 0);
    // A thick straight stroke with square ends.
    void line(float x0, float y0, float x1, float y1, float thickness, Rgba colour);
    // A stroke with round ends (a limb, a strap).
    void capsule(float x0, float y0, float x1, float y1, float thickness, Rgba colour);
    // Round-jointed strokes along the points; `closed` joins the last to the first.
    void polyline(const Contour& points, float thickness, Rgba colour, bool closed = false);

    // While a clip is set, everything drawn is multiplied by its coverage
    // (anti-aliased, even-odd like `fill`). Clips do not nest.
    void setClip(const std::vector<Contour>& contours);
    void setClip(const Contour& contour) { setClip(std::vector<Contour>{contour}); }
    void clearClip();

    // Darkens the rim of everything drawn so far towards `ink`, `thickness`
    // pixels deep inside its silhouette (the picture's edge counts as outside):
    // a cartoon outline that never grows the silhouette, so outlines fitted
    // to the pieces still follow the picture.
    void inkEdges(Rgba ink, float thickness);

    // Text fitted into the box (largest size that fits, at most `maxSize`
    // pixels), centred, with a thin outline (`rim`, else a contrasting one);
    // "\n" breaks lines. False when it would be smaller than readable (or the
    // canvas refuses text) and nothing was drawn.
    bool text(const std::string& utf8, float x0, float y0, float x1, float y1, Rgba colour, float maxSize = 1e9f,
              const Rgba* rim = nullptr);
    // Draws an RGBA picture (straight alpha) scaled into the box at (x, y) of
    // `w` × `h` pixels, each pixel the average of the source pixels it covers.
    void stampImage(const uint8_t* rgba, int sourceW, int sourceH, int x, int y, int w, int h);

    void refuseText() { textAllowed_ = false; }
    int textCalls() const { return textCalls_; }

    const std::vector<uint8_t>& pixels() const { return px_; }
    // Writes beside `path` and renames into place. False with `error` set.
    bool savePng(const std::string& path, std::string& error) const;

private:
    void blend(int x, int y, Rgba c, float coverage);
    // Calls `cover(col, row, coverage)` for every pixel the contours touch.
    void raster(const std::vector<Contour>& contours, const std::function<void(int, int, float)>& cover) const;

    int width_, height_;
    std::vector<uint8_t> px_;  // RGBA, straight alpha
    std::vector<float> clip_;  // per-pixel coverage; empty when no clip is set
    bool textAllowed_ = true;
    int textCalls_ = 0;
};

// Outline helpers shared by the shapes.
Contour roundRectContour(float x0, float y0, float x1, float y1, float radius);
Contour ellipseContour(float cx, float cy, float rx, float ry, int segments = 0);

// The text renderer needs the font file; call once before any text.
bool openLabelFont(const std::string& ttfPath, std::string& error);
void closeLabelFont();

} // namespace velvo_assets
