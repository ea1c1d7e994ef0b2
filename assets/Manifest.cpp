/*
 * Reads the asset lists of a folder into entries, one per finished path, and gathers problems as
 * text instead of stopping at the first. loadManifest hands the files' lines in order to
 * parseManifestLine, and the Manifest carries the current section from one line to the next, so
 * the order of calls matters. Size and colour stay plain text in an entry; parsePictureSize,
 * parseSeconds and parseColour decode them separately, so a bad size is not reported by loading.
 */
#include "assets/Manifest.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace velvo_assets {

namespace {

std::string trim(const std::string& s) {
    // The carriage return is stripped too, so files with Windows line ends read the same.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(trim(part));
    // getline yields no part after a final separator; without this "a|b|" would count as two
    // columns, not three.
    if (!s.empty() && s.back() == sep) parts.push_back("");
    return parts;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool parseInt(const std::string& s, long& value) {
    // strtol leaves end on the terminator of an empty text, which would pass below as the number
    // 0.
    if (s.empty()) return false;
    char* end = nullptr;
    value = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0';
}

// "1..3,7,a" → {"1","2","3","7","a"}; false on a reversed or malformed range.
bool expandGroup(const std::string& body, std::vector<std::string>& values) {
    for (const std::string& item : split(body, ',')) {
        if (item.empty()) return false;
        const auto dots = item.find("..");
        if (dots == std::string::npos) {
            values.push_back(item);
            continue;
        }
        long from = 0, to = 0;
        if (!parseInt(item.substr(0, dots), from) || !parseInt(item.substr(dots + 2), to) || to < from)
            return false;
        // Numbers are written afresh, so "01..03" gives 1, 2, 3 without the zeros; list items keep
        // their spelling.
        for (long n = from; n <= to; ++n) values.push_back(std::to_string(n));
    }
    return !values.empty();
}

std::string substitute(const std::string& text, const std::vector<std::string>& picked) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only one digit is read: "$12" is the first group's value followed by a 2. A reference
        // beyond the groups the path has stays in the text as it is.
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t group = static_cast<std::size_t>(text[i + 1] - '1');
            if (group < picked.size()) {
                out += picked[group];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

bool ManifestEntry::hasFlag(const std::string& flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::string ManifestEntry::param(const std::string& key, const std::string& fallback) const {
    const std::string prefix = key + "=";
    // Starts at 1 because word 0 is the kind. The "=" in the prefix keeps the key "r" from
    // matching "rim=2"; the first match wins.
    for (std::size_t i = 1; i < shape.size(); ++i)
        if (shape[i].rfind(prefix, 0) == 0) return shape[i].substr(prefix.size());
    return fallback;
}

double ManifestEntry::number(const std::string& key, double fallback) const {
    const std::string text = param(key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Trailing text voids the number: "0.5px" gives the fallback, not 0.5.
    return (end && *end == '\0') ? value : fallback;
}

bool parsePictureSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h))
        return false;
    // strtol clamps an overflowing number to the limits of long, so this range test refuses it
    // too. Width and height are left untouched on failure.
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseSeconds(const std::string& text, double& seconds) {
    if (text.size() < 2 || text.back() != 's') return false;
    char* end = nullptr;
    const std::string number = text.substr(0, text.size() - 1);
    seconds = std::strtod(number.c_str(), &end);
    // Unlike the picture size, `seconds` may already be overwritten when this returns false.
    return end && *end == '\0' && seconds > 0 && seconds <= 60;
}

bool parseColour(const std::string& text, unsigned char rgba[4]) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
    if (text.empty()) return true;
    if (text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    // Seven characters give c from 0 to 2 and leave alpha at the 255 set above; nine reach alpha
    // too. "#FF8000" becomes 255, 128, 0, 255.
    for (std::size_t c = 0; c * 2 + 1 < text.size(); ++c)
        rgba[c] = static_cast<unsigned char>(std::strtol(text.substr(1 + c * 2, 2).c_str(), nullptr, 16));
    return true;
}

void parseManifestLine(const std::string& rawLine, const std::string& origin, Manifest& out) {
    const std::string line = trim(rawLine);
    // A '#' counts only at the start of a line, so colours further along are not cut off.
    if (line.empty() || line[0] == '#') return;
    if (line == "[world]" || line == "[screen]") {
        out.inWorldSection = line == "[world]";
        return;
    }
    if (line[0] == '[') {
        out.errors.push_back(origin + ": unknown section " + line + " (use [world] or [screen])");
        return;
    }
    const std::vector<std::string> cols = split(line, '|');
    if (cols.size() < 5 || cols.size() > 6) {
        out.errors.push_back(origin + ": expected 5 or 6 '|'-separated columns, found " +
                             std::to_string(cols.size()));
        return;
    }
    auto column = [&](std::size_t i) { return cols[i] == "-" ? std::string() : cols[i]; };
    if (cols[0].empty() || cols[0].front() == '/') {
        out.errors.push_back(origin + ": the path must be relative to the pack root");
        return;
    }
    if (words(cols[2]).empty()) {
        out.errors.push_back(origin + ": no shape");
        return;
    }
    // Checked before the path is expanded, so a line with many paths reports this once.
    if (out.inWorldSection && !column(4).empty()) {
        out.errors.push_back(origin + ": a world picture carries no label (\"" + cols[4] +
                             "\"); only pictures of a [screen] section are written on");
        return;
    }

    // Split the path into literal pieces and brace groups.
    std::vector<std::string> pieces;                 // literal text before each group, then the tail
    // pieces ends up one longer than groups: pieces[g] stands before group g and pieces[g + 1]
    // after it.
    std::vector<std::vector<std::string>> groups;
    std::string literal;
    for (std::size_t i = 0; i < cols[0].size(); ++i) {
        if (cols[0][i] != '{') {
            if (cols[0][i] == '}') {
                out.errors.push_back(origin + ": '}' without '{'");
                return;
            }
            literal += cols[0][i];
            continue;
        }
        const auto close = cols[0].find('}', i);
        std::vector<std::string> values;
        if (close == std::string::npos || !expandGroup(cols[0].substr(i + 1, close - i - 1), values)) {
            out.errors.push_back(origin + ": malformed brace group in the path");
            return;
        }
        pieces.push_back(literal);
        literal.clear();
        groups.push_back(std::move(values));
        // The loop's ++i then steps past the closing brace.
        i = close;
    }
    pieces.push_back(literal);

    std::vector<std::size_t> at(groups.size(), 0);
    for (;;) {
        std::vector<std::string> picked;
        std::string path = pieces[0];
        for (std::size_t g = 0; g < groups.size(); ++g) {
            picked.push_back(groups[g][at[g]]);
            path += picked.back() + pieces[g + 1];
        }
        // Tested on the joined path, since a literal and a group value can make the dots together:
        // ".{.}/x" becomes "../x".
        if (path.find("..") != std::string::npos) {
            out.errors.push_back(origin + ": the path must stay inside the pack");
            return;
        }
        ManifestEntry e;
        e.path = path;
        e.size = substitute(cols[1], picked);
        // Substituted before splitting, so a group value with a space inside becomes separate
        // words.
        e.shape = words(substitute(cols[2], picked));
        e.colour = substitute(column(3), picked);
        e.label = substitute(column(4), picked);
        if (cols.size() == 6) e.flags = words(column(5));
        e.origin = origin;
        e.world = out.inWorldSection;
        out.entries.push_back(std::move(e));

        // Odometer over the groups, last group fastest.
        std::size_t g = groups.size();
        while (g > 0 && ++at[g - 1] == groups[g - 1].size()) at[--g] = 0;
        // g is 0 only when all groups have wrapped round. "{1..2}/{a,b}" gives 1/a, 1/b, 2/a, 2/b;
        // a path without groups leaves after one entry.
        if (g == 0) break;
    }
}

Manifest loadManifest(const std::string& folder) {
    namespace fs = std::filesystem;
    Manifest manifest;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec))
        if (item.is_regular_file() && item.path().extension() == ".txt") files.push_back(item.path());
    if (ec) {
        manifest.errors.push_back(folder + ": cannot read the manifest folder (" + ec.message() + ")");
        return manifest;
    }
    // Directory iteration has no promised order. Sorting fixes the order of the entries and which
    // of two equal paths counts as the first.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // Without this reset, a file ending in a [screen] section would pass it on to the next
        // file.
        manifest.inWorldSection = true;
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            parseManifestLine(line, file.filename().string() + ":" + std::to_string(number), manifest);
    }

    // A path listed twice would make the pack depend on line order.
    std::set<std::string> seen;
    std::vector<ManifestEntry> unique;
    for (ManifestEntry& e : manifest.entries) {
        // The first listing stays and later ones are reported under their own origin. The set
        // holds its own copy of the path, so moving e below does not disturb it.
        if (!seen.insert(e.path).second) {
            manifest.errors.push_back(e.origin + ": \"" + e.path + "\" is listed twice");
            continue;
        }
        unique.push_back(std::move(e));
    }
    manifest.entries = std::move(unique);
    return manifest;
}

} // namespace velvo_assets
