#pragma once
// What every painter of a manifest picture works with: the canvas, the entry
// with its params, the picture's size and colour, and the place it leaves for
// a label. Painters draw in fractions of the picture wherever they can, so the
// half and double sized copies of a picture are the same drawing.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "assets/Canvas.h"
#include "assets/Manifest.h"
#include "assets/Outline.h"

namespace velvo_assets {

constexpr float kPi = 3.14159265358979f;
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kInk{30, 30, 34, 255};

Rgba mix(Rgba a, Rgba b, float t);  // a → b by t (alpha too)

struct Paint {
    Paint(Canvas& c, const ManifestEntry& e, Rgba col)
        : canvas(c), entry(e), W(static_cast<float>(c.width())), H(static_cast<float>(c.height())), colour(col) {}
    Canvas& canvas;
    const ManifestEntry& entry;
    float W, H;
    Rgba colour;
    float label[4] = {0, 0, 0, 0};
    bool hasLabelBox = false;
    std::string error;  // the first problem met; the picture is then not written

    float m() const { return std::min(W, H); }
    Pt at(float x, float y) const { return {x * W, y * H}; }
    void labelIn(float x0, float y0, float x1, float y1) {
        label[0] = x0 * W;
        label[1] = y0 * H;
        label[2] = x1 * W;
        label[3] = y1 * H;
        hasLabelBox = true;
    }
    Contour poly(std::initializer_list<std::pair<float, float>> pts) const {
        Contour c;
        for (const auto& [x, y] : pts) c.push_back(at(x, y));
        return c;
    }
    float num(const char* key, float fallback) const { return static_cast<float>(entry.number(key, fallback)); }
    std::string param(const char* key, const std::string& fallback = "") const { return entry.param(key, fallback); }
    // A "#RRGGBB" param; a malformed one is an error of the entry.
    Rgba colourParam(const char* key, Rgba fallback);
    // True when the comma-separated list param `key` holds `word`.
    bool listHas(const char* key, const std::string& word) const;
    void fail(const std::string& what) {
        if (error.empty()) error = what;
    }
};

using Painter = std::function<void(Paint&)>;

// What a shape may carry: world shapes are drawn with no text at all, screen
// shapes leave a label box for the label column.
enum class Carries { Nothing, Label };

struct ShapeKind {
    Painter paint;
    Carries carries = Carries::Nothing;
};
using PainterTable = std::map<std::string, ShapeKind>;

bool toRgba(const std::string& text, Rgba& out);

// Outline pieces are in fractions with v up; pictures have y down.
inline Pt toPixel(const Paint& p, const UV& q) { return {q.u * p.W, (1 - q.v) * p.H}; }
Contour pieceContour(const Paint& p, const Piece& piece);
// The outline of a gun or armour entry, as the shape file gets it.
bool entryOutline(const ManifestEntry& e, Outline& out, std::string& error);

// Each family adds its shapes to the table.
void addFigurePainters(PainterTable& table);
void addGunPainters(PainterTable& table);
void addWorldPainters(PainterTable& table);
void addScreenPainters(PainterTable& table);

} // namespace velvo_assets
