/*
 * Turns the text of an input script into an InputScript and back, and converts its events to and
 * from world points. Parsing strips each line's comment, splits the rest into words and passes
 * them to a Reader, which takes the first line with words as the header and later ones as events.
 * The Reader fills the caller's script as it goes, and the first fault ends the reading with a
 * message. Parsing, formatting and conversion share one table of kinds, so a name and whether it
 * carries coordinates are stated once.
 */
#include "desktop/InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace velvo {

namespace {

constexpr const char* kMagic = "velvo-input";

using Kind = ve::InputEvent::Kind;

struct KindName {
    Kind kind;
    const char* name;
    bool touch;  // carries x and y
};
constexpr KindName kKinds[] = {
    {Kind::Down, "down", true},
    {Kind::Move, "move", true},
    {Kind::Up, "up", true},
    {Kind::Back, "back", false},
};

const KindName* kindNamed(const std::string& name) {
    for (const KindName& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// A kind without a row in the table falls back to the first one, "down", so a new kind needs its
// row before it is written or converted.
const KindName& kindOf(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds[0];
}

bool wholeNumber(const std::string& text, uint64_t& out) {
    // The digits are checked first because strtoull would also take leading spaces and signs, and
    // would wrap "-1" to a huge number.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Cleared because strtoull sets errno on overflow but never resets it; 18446744073709551616
    // (2^64) is refused this way.
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Any finite decimal number; the range is checked apart, for its own message.
bool number(const std::string& text, double& out) {
    // Without this, empty text would pass as 0, since strtod leaves end on the terminator. The
    // isfinite test below turns away "nan" and "inf", which strtod accepts.
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(out);
}

// A line without its comment and the spaces around what is left.
std::string withoutComment(const std::string& line) {
    std::string text = line.substr(0, line.find('#'));
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    // "  300 back  # quit" has its first kept character at 2 and its last at 9, giving the 8
    // characters "300 back". Dropping '\r' lets files with Windows line ends read the same.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Holds references to the caller's script and error, so both must outlive it. After a false result
// the caller must stop, as the script may be partly filled.
class Reader {
public:
    Reader(InputScript& script, std::string& error) : script_(script), error_(error) {}

    bool line(int number, const std::string& text, const std::vector<std::string>& words) {
        number_ = number;
        text_ = text;
        if (words.empty()) return true;
        if (!headerSeen_) {
            headerSeen_ = true;
            return header(words);
        }
        return event(words);
    }

    bool finish() {
        if (!headerSeen_) return fail("no header line: the file must start with \"" + std::string(kMagic) +
                                      " version " + std::to_string(InputScript::kVersion) + " seed S size WxH\"");
        return true;
    }

private:
    bool fail(const std::string& message) {
        error_ = "line " + std::to_string(number_) + ": " + message;
        return false;
    }

    bool header(const std::vector<std::string>& w) {
        const std::string shape = "the header must read \"" + std::string(kMagic) + " version " +
                                  std::to_string(InputScript::kVersion) + " seed S size WxH [frames N]\"";
        uint64_t version = 0;
        if (w.size() < 3 || w[0] != kMagic || w[1] != "version" || !wholeNumber(w[2], version)) return fail(shape);
        // Checked before the rest: another version may have another header.
        if (version != uint64_t(InputScript::kVersion))
            return fail("format version " + w[2] + " is not supported (this velvo reads version " +
                        std::to_string(InputScript::kVersion) + ")");
        // Seven words without the frame count, nine with "frames N"; eight is refused.
        if ((w.size() != 7 && w.size() != 9) || w[3] != "seed" || w[5] != "size") return fail(shape);
        if (!wholeNumber(w[4], script_.seed)) return fail("the seed must be a whole number, not \"" + w[4] + "\"");
        if (!size(w[6])) return fail("the size must be WxH with each 16..8192, not \"" + w[6] + "\"");
        if (w.size() == 9) {
            uint64_t frames = 0;
            if (w[7] != "frames") return fail(shape);
            // Zero is refused because a stored 0 means the file gave no length; the upper bound
            // keeps the cast to unsigned from cutting the value.
            if (!wholeNumber(w[8], frames) || frames == 0 || frames > 0xFFFFFFFFu)
                return fail("frames must be a whole number above 0, not \"" + w[8] + "\"");
            script_.frames = unsigned(frames);
        }
        return true;
    }

    bool size(const std::string& text) {
        const auto x = text.find('x');
        uint64_t w = 0, h = 0;
        // Splits at the first 'x': "450x800" gives 450 and 800, while "450x800x2" fails because
        // "800x2" is not all digits.
        if (x == std::string::npos || !wholeNumber(text.substr(0, x), w) || !wholeNumber(text.substr(x + 1), h))
            return false;
        if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
        script_.width = int(w);
        script_.height = int(h);
        return true;
    }

    bool event(const std::vector<std::string>& w) {
        const std::string shape = "expected \"FRAME down|move|up X Y\" or \"FRAME back\", not \"" + text_ + "\"";
        uint64_t frame = 0;
        // Checked in 64 bits before narrowing, or frame 4294967297 would turn into 1.
        if (w.size() < 2 || !wholeNumber(w[0], frame) || frame > 0xFFFFFFFFu) return fail(shape);
        const KindName* kind = kindNamed(w[1]);
        if (!kind) return fail("unknown kind \"" + w[1] + "\" (down, move, up or back)");
        if (w.size() != (kind->touch ? 4u : 2u)) return fail(shape);
        if (frame == 0) return fail("frame 0: frames count from 1");
        // Taken from the events already stored, 0 before the first. An equal frame passes, so a
        // down and an up may share one.
        const unsigned last = script_.lastFrame();
        if (frame < last)
            return fail("frame " + w[0] + " comes after frame " + std::to_string(last) +
                        ": frames never go backwards");
        if (script_.frames && frame > script_.frames)
            return fail("frame " + w[0] + " is after the run's last frame " + std::to_string(script_.frames));
        InputScript::Event e;
        e.frame = unsigned(frame);
        e.kind = kind->kind;
        if (kind->touch) {
            const char* axes[] = {"x", "y"};
            double* values[] = {&e.x, &e.y};
            for (int i = 0; i < 2; ++i) {
                if (!number(w[2 + i], *values[i]))
                    return fail(std::string(axes[i]) + " must be a number from 0 to 1, not \"" + w[2 + i] + "\"");
                if (!(*values[i] >= 0.0 && *values[i] <= 1.0))
                    return fail(std::string(axes[i]) + " " + w[2 + i] + " is outside 0..1");
            }
        }
        // Stored only after every check, so the list stays in frame order, which lastFrame()
        // relies on.
        script_.events.push_back(e);
        return true;
    }

    InputScript& script_;
    std::string& error_;
    int number_ = 0;
    std::string text_;  // the line being read, without its comment
    bool headerSeen_ = false;
};

} // namespace

InputScript::Event InputScript::fromInput(const ve::TimedInput& input, ve::Size size) {
    Event e;
    e.frame = input.frame;
    e.kind = input.event.kind;
    // A window without area leaves the fractions at 0 instead of dividing by zero.
    if (kindOf(e.kind).touch && size.width > 0 && size.height > 0) {
        e.x = double(input.event.point.x) / size.width;
        e.y = double(input.event.point.y) / size.height;
    }
    return e;
}

ve::TimedInput InputScript::toInput(const Event& event, ve::Size size) const {
    ve::TimedInput input;
    input.frame = event.frame;
    input.event.kind = event.kind;
    if (kindOf(event.kind).touch)
        input.event.point = ve::Vec2(float(event.x * size.width), float(event.y * size.height));
    return input;
}

bool parseInputScript(const std::string& text, InputScript& script, std::string& error) {
    // Clears whatever the caller's script held; after a fault it keeps what was read up to there.
    script = InputScript{};
    Reader reader(script, error);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string text = withoutComment(line);
        if (!reader.line(++number, text, wordsOf(text))) return false;
    }
    // A file without a header: the fault is on its first line.
    return reader.line(1, "", {}) && reader.finish();
}

bool readInputScript(const std::string& path, InputScript& script, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    if (parseInputScript(text, script, error)) return true;
    error = path + ": " + error;
    return false;
}

std::string formatInputScript(const InputScript& script) {
    std::string out = "# velvo input: frame, down|move|up x y (fractions of the window, origin bottom left) | back\n";
    char line[160];
    std::snprintf(line, sizeof line, "%s version %d seed %llu size %dx%d", kMagic, InputScript::kVersion,
                  static_cast<unsigned long long>(script.seed), script.width, script.height);
    out += line;
    // Left out when 0, since header() would refuse "frames 0" on reading back.
    if (script.frames) out += " frames " + std::to_string(script.frames);
    out += '\n';
    for (const InputScript::Event& e : script.events) {
        const KindName& kind = kindOf(e.kind);
        // Nine digits are enough for a float: x = 150 in a window 450 wide is written 0.333333333,
        // and toInput() rounds 149.99999985 back to 150.
        if (kind.touch)
            std::snprintf(line, sizeof line, "%u %s %.9g %.9g\n", e.frame, kind.name, e.x, e.y);
        else
            std::snprintf(line, sizeof line, "%u %s\n", e.frame, kind.name);
        out += line;
    }
    return out;
}

} // namespace velvo
