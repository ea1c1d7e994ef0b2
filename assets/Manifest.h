#pragma once
// The placeholder pack's manifest: plain text files, one asset per line,
//
//   path | size | shape [params] | colour | label [| flags]
//
// separated by '|', '#' starting a comment line. A line "[world]" or
// "[screen]" starts a section: pictures the world draws (figures, guns,
// effects, decorations), which are mirrored and turned with what they show and
// so may carry no text, or pictures of the screens, which may be labelled.
// Each file starts in the world section. A path may hold brace groups
// that expand into several assets: "{1..4}" (a range), "{a,b,c}" (a list) or a
// mix "{1..18,22..30}"; several groups multiply. "$1", "$2"… in the other
// columns stand for the value each group took. '-' leaves a column empty.
#include <string>
#include <vector>

namespace velvo_assets {

struct ManifestEntry {
    std::string path;                 // relative to the pack root, '/'-separated
    std::string size;                 // "WxH" (pictures), "0.2s" (sounds), "-"
    std::vector<std::string> shape;   // first word the kind, the rest its params
    std::string colour;               // "#RRGGBB" / "#RRGGBBAA" or ""
    std::string label;                // "" when none
    std::vector<std::string> flags;   // e.g. "outline", "scaled"
    std::string origin;               // "file.txt:12", for messages
    bool world = true;                // listed in a world section: drawn without text

    bool hasFlag(const std::string& flag) const;
    // "key=value" among the shape params, or `fallback`.
    std::string param(const std::string& key, const std::string& fallback = "") const;
    double number(const std::string& key, double fallback) const;
};

struct Manifest {
    std::vector<ManifestEntry> entries;  // files in name order, lines in file order
    std::vector<std::string> errors;     // "origin: what is wrong"
    bool inWorldSection = true;          // where the next line read belongs
};

// Reads every "*.txt" in `folder`. Malformed lines and paths listed twice are
// reported in `errors` and left out.
Manifest loadManifest(const std::string& folder);

// One manifest line (already split off its file); exposed for the tests.
// Appends expanded entries or one error; a section line switches the section
// of the lines that follow. A label on a world picture is an error.
void parseManifestLine(const std::string& line, const std::string& origin, Manifest& out);

// Sizes: "WxH" → true and the two numbers (both at least 1).
bool parsePictureSize(const std::string& text, int& width, int& height);
// "0.25s" → seconds (> 0).
bool parseSeconds(const std::string& text, double& seconds);
// "#RRGGBB" or "#RRGGBBAA"; an empty text is opaque white.
bool parseColour(const std::string& text, unsigned char rgba[4]);

} // namespace velvo_assets
