/*
 * Turns one manifest entry into pixels. paintPicture finds a painter by the entry's first shape
 * word, parses the colour, lets the painter draw through a Paint on the canvas, and writes the
 * label last so that it lies on top. Painters return nothing; a failure is left in the Paint's
 * error and read once they finish. The outline path is separate: it yields only geometry and needs
 * no canvas.
 */
#include "assets/Pictures.h"

#include <algorithm>

#include "assets/paint/Paint.h"

namespace velvo_assets {

Rgba mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Adding 0.5 before the cast rounds to nearest instead of truncating: 10 towards 20 at t =
    // 0.25 is 12.5, which becomes 13. The difference is an int, so fading downwards works too.
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5f); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// `out` is left untouched when the text does not parse.
bool toRgba(const std::string& text, Rgba& out) {
    unsigned char c[4];
    if (!parseColour(text, c)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

Rgba Paint::colourParam(const char* key, Rgba fallback) {
    const std::string text = param(key);
    if (text.empty()) return fallback;
    Rgba out;
    // A bad colour does not stop the painter: it goes on with the fallback, and paintPicture
    // rejects the picture afterwards.
    if (!toRgba(text, out)) {
        fail(std::string("bad ") + key + " colour \"" + text + "\"");
        return fallback;
    }
    return out;
}

bool Paint::listHas(const char* key, const std::string& word) const {
    // The commas at both ends make only whole words match: "a,bc" becomes ",a,bc,", which holds
    // ",bc," but not ",b,". Spaces are not trimmed.
    const std::string list = "," + param(key) + ",";
    return list.find("," + word + ",") != std::string::npos;
}

Contour pieceContour(const Paint& p, const Piece& piece) {
    Contour c;
    for (const UV& q : piece.points) c.push_back(toPixel(p, q));
    return c;
}

bool entryOutline(const ManifestEntry& e, Outline& out, std::string& error) {
    // The entry must have at least one shape word, since shape[0] is read directly.
    const std::string& kind = e.shape[0];
    if (kind == "gun") {
        const std::string style = e.shape.size() > 1 ? e.shape[1] : "";
        if (!gunOutline(style, static_cast<float>(e.number("ax", 0.3)), static_cast<float>(e.number("ay", 0.3)), out)) {
            error = "unknown gun style \"" + style + "\"";
            return false;
        }
        return true;
    }
    if (armourOutline(kind, out)) return true;
    error = "shape \"" + kind + "\" has no outline";
    return false;
}

namespace {

const PainterTable& painters() {
    static const PainterTable table = [] {
        PainterTable t;
        addFigurePainters(t);
        addGunPainters(t);
        addWorldPainters(t);
        addScreenPainters(t);
        return t;
    }();
    return table;
}

// A written "\n" in the manifest breaks the line.
std::string labelText(const std::string& label) {
    std::string text;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // The bounds check lets a lone backslash at the end be copied as it is; the extra step
        // below skips the n.
        if (label[i] == '\\' && i + 1 < label.size() && label[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += label[i];
        }
    }
    return text;
}

bool writeLabel(const ManifestEntry& entry, Paint& p, Rgba colour, std::string& error) {
    // Where content drawn by the game covers the middle, the label can move.
    const std::string place = entry.param("label");
    // Handled before the empty-label return, so a wrong label= value is reported even when there
    // is nothing to write.
    if (place == "top") p.labelIn(0.08f, 0.03f, 0.92f, 0.2f);
    else if (place == "bottom") p.labelIn(0.08f, 0.8f, 0.92f, 0.97f);
    else if (!place.empty()) {
        error = "label= takes top or bottom, got \"" + place + "\"";
        return false;
    }
    if (entry.label.empty()) return true;
    // paintPicture has already refused shapes that carry nothing; this catches a painter that ran
    // but left no label box.
    if (!p.hasLabelBox) {
        error = "shape \"" + entry.shape[0] + "\" has no room for a label";
        return false;
    }
    // Dark on light colours, light on dark; titles, and frames whose middle
    // the game fills, in the colour itself (with a contrasting rim).
    const bool title = entry.shape[0] == "text" || entry.shape[0] == "logo" || entry.shape[0] == "frame";
    Rgba ink = title ? colour : colour.luminance() > 0.6f ? kInk : kWhite;
    const std::string textColour = entry.param("text");
    if (!textColour.empty() && !toRgba(textColour, ink)) {
        error = "bad text colour \"" + textColour + "\"";
        return false;
    }
    if (!p.canvas.text(labelText(entry.label), p.label[0], p.label[1], p.label[2], p.label[3], ink)) {
        error = "the label \"" + entry.label + "\" does not fit its picture";
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> knownShapes() {
    std::vector<std::string> names;
    for (const auto& [name, kind] : painters()) names.push_back(name);
    return names;
}

bool pictureOutline(const ManifestEntry& entry, Outline& out, std::string& error) {
    return entryOutline(entry, out, error);
}

bool paintPicture(const ManifestEntry& entry, Canvas& canvas, std::string& error) {
    const auto found = painters().find(entry.shape[0]);
    if (found == painters().end()) {
        error = "unknown shape \"" + entry.shape[0] + "\"";
        return false;
    }
    Rgba colour;
    if (!toRgba(entry.colour, colour)) {
        error = "bad colour \"" + entry.colour + "\" (use #RRGGBB or #RRGGBBAA)";
        return false;
    }
    if (entry.world) {
        if (!entry.label.empty()) {
            error = "a world picture carries no label";
            return false;
        }
        // Must come before the painter runs, since it draws on this same canvas.
        canvas.refuseText();
    }
    if (!entry.label.empty() && found->second.carries == Carries::Nothing) {
        error = "shape \"" + entry.shape[0] + "\" has no room for a label";
        return false;
    }
    Paint p(canvas, entry, colour);
    found->second.paint(p);
    if (!p.error.empty()) {
        error = p.error;
        return false;
    }
    if (!writeLabel(entry, p, colour, error)) return false;
    // A world entry has an empty label here, so writeLabel returned before reaching canvas.text
    // and the calls counted came from the painter.
    if (entry.world && canvas.textCalls() > 0) {
        error = "the painter of \"" + entry.shape[0] + "\" wrote text on a world picture";
        return false;
    }
    return true;
}

} // namespace velvo_assets
