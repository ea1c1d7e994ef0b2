/*
 * Builds the property list as plain text in a string stream, with no XML library. Bodies are
 * sorted by name, then each becomes a dictionary with its anchor and a single fixture that holds
 * all its pieces as polygons; the pieces' roles are not written. Coordinates pass through point
 * and num, so they carry at most two decimals.
 */
#include "assets/ShapeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace velvo_assets {

namespace {

// Shortest fixed form with at most two decimals: "12.5", "-3", "0.4".
std::string num(double v) {
    // Values that would round to zero become plain 0, so -0.003 does not print as -0.00.
    if (std::fabs(v) < 0.005) v = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The format always leaves a point, where the stripping of zeros stops: 100.00 becomes "100."
    // and then "100", not "1".
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string point(double x, double y) { return "{" + num(x) + ", " + num(y) + "}"; }

// What the game's falling guns and armour pieces use; the game overwrites
// these after building the fixtures, so only the outlines really matter.
constexpr int kCategory = 0x0040;
constexpr int kMask = 0x0020;
constexpr double kFriction = 1.6, kDensity = 0.4, kRestitution = 0.6;

} // namespace

std::string bodyNameOf(const std::string& picturePath) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path. The folder goes first so that a dot in its name is not taken for the extension's.
    std::string name = picturePath.substr(picturePath.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string shapeFileText(std::vector<ShapeBody> bodies, float unitsPerPixel) {
    std::sort(bodies.begin(), bodies.end(), [](const ShapeBody& a, const ShapeBody& b) { return a.name < b.name; });
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    out << "  <key>bodies</key>\n  <dict>\n";
    for (const ShapeBody& body : bodies) {
        const double w = body.width * unitsPerPixel, h = body.height * unitsPerPixel;
        out << "    <key>" << body.name << "</key>\n    <dict>\n";
        // The anchor stays a fraction of the picture, while the polygon points below are centred
        // and scaled.
        out << "      <key>anchorpoint</key>\n      <string>"
            << point(body.outline.anchor.u, body.outline.anchor.v) << "</string>\n";
        out << "      <key>fixtures</key>\n      <array>\n        <dict>\n";
        out << "          <key>density</key>\n          <real>" << num(kDensity) << "</real>\n";
        // The stream prints decimal, so 0x0040 appears as 64 and the mask as 32.
        out << "          <key>filter_categoryBits</key>\n          <integer>" << kCategory << "</integer>\n";
        out << "          <key>filter_groupIndex</key>\n          <integer>0</integer>\n";
        out << "          <key>filter_maskBits</key>\n          <integer>" << kMask << "</integer>\n";
        out << "          <key>fixture_type</key>\n          <string>POLYGON</string>\n";
        out << "          <key>friction</key>\n          <real>" << num(kFriction) << "</real>\n";
        out << "          <key>isSensor</key>\n          <false/>\n";
        out << "          <key>polygons</key>\n          <array>\n";
        for (const Piece& piece : body.outline.pieces) {
            out << "            <array>\n";
            // Moves the origin to the centre: at width 64 and 0.5 units per pixel w is 32, so u =
            // 0.25 gives -0.25 × 32 = -8.
            for (const UV& q : piece.points)
                out << "              <string>" << point((q.u - 0.5) * w, (q.v - 0.5) * h) << "</string>\n";
            out << "            </array>\n";
        }
        out << "          </array>\n";
        out << "          <key>restitution</key>\n          <real>" << num(kRestitution) << "</real>\n";
        out << "        </dict>\n      </array>\n    </dict>\n";
    }
    out << "  </dict>\n";
    out << "  <key>metadata</key>\n  <dict>\n";
    out << "    <key>format</key>\n    <integer>1</integer>\n";
    out << "    <key>ptm_ratio</key>\n    <real>32</real>\n";
    out << "  </dict>\n</dict>\n</plist>\n";
    return out.str();
}

} // namespace velvo_assets
