#include "engine/render/LineWidths.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <bitset>

namespace ve {

namespace {

int shapedWidth(TTF_Font* font, std::string_view text, std::string& scratch) {
    if (text.empty()) return 0;
    scratch.assign(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch.c_str(), &w, &h) != 0) return 0;
    return w;
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

} // namespace

class LineWidths::Font {
public:
    static constexpr int kFirst = 32, kLast = 126, kCount = kLast - kFirst + 1;
    // A label that shows ever new shaped texts must not grow the memory without end.
    static constexpr std::size_t kRemembered = 1024;

    Font(TTF_Font* font, std::string& scratch) : font_(font) {
        for (int c = kFirst; c <= kLast; ++c) {
            int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
            Glyph& glyph = glyphs_[c - kFirst];
            if (TTF_GlyphMetrics32(font, Uint32(c), &minX, &maxX, &minY, &maxY, &advance) != 0) continue;
            glyph = {minX, maxX, advance};
            const char alone = char(c);
            single_[c - kFirst] = placed({&alone, 1}) == shapedWidth(font, {&alone, 1}, scratch);
        }
        // What counters and their captions put side by side ("x12", "+150",
        // "3/5", "HEADSHOT x2"): checked now, so that a new number or a word
        // next to a space measures without the shaper in the middle of play.
        constexpr std::string_view kCounting = "0123456789 +-x:/%.,";
        for (char a : kCounting)
            for (char b : kCounting) check(a, b, scratch);
        for (int c = kFirst; c <= kLast; ++c) {
            check(char(c), ' ', scratch);
            check(' ', char(c), scratch);
        }
    }

    // The glyphs' figure for `text`, or -1 when it holds a character or a
    // pair of neighbours the shaper does not place side by side. Pairs not
    // seen before are checked now.
    int modelled(std::string_view text, std::string& scratch) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int c = static_cast<unsigned char>(text[i]);
            if (c < kFirst || c > kLast || !single_[c - kFirst]) return -1;
            if (i > 0 && !check(text[i - 1], text[i], scratch)) return -1;
        }
        return placed(text);
    }

    // The shaper's figure for `text`, remembered.
    int shaped(std::string_view text, std::string& scratch) {
        if (auto it = remembered_.find(text); it != remembered_.end()) return it->second;
        const int w = shapedWidth(font_, text, scratch);
        if (remembered_.size() >= kRemembered) remembered_.clear();
        remembered_.emplace(text, w);
        return w;
    }

private:
    struct Glyph {
        int left = 0, right = 0, advance = 0;  // ink from the pen position; pen step
    };

    // Glyphs side by side: each one's ink from its pen position, the pen moved
    // by its advance; the width spans the ink and the pen's end from where the
    // first pen stands (or the leftmost ink, when that lies before it).
    int placed(std::string_view text) const {
        int pen = 0, left = 0, right = 0;
        for (char ch : text) {
            const Glyph& g = glyphs_[static_cast<unsigned char>(ch) - kFirst];
            left = std::min(left, pen + g.left);
            right = std::max(right, pen + g.right);
            pen += g.advance;
        }
        return std::max(right, pen) - left;
    }

    // Both characters are printable ASCII and placed alone as the shaper does.
    bool check(char a, char b, std::string& scratch) {
        const std::size_t at = std::size_t(static_cast<unsigned char>(a) - kFirst) * kCount +
                               std::size_t(static_cast<unsigned char>(b) - kFirst);
        if (!known_[at]) {
            const char pair[2] = {a, b};
            known_[at] = true;
            good_[at] = placed({pair, 2}) == shapedWidth(font_, {pair, 2}, scratch);
        }
        return good_[at];
    }

    TTF_Font* font_;
    std::array<Glyph, kCount> glyphs_{};
    std::bitset<kCount> single_;
    std::bitset<std::size_t(kCount) * kCount> known_, good_;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> remembered_;
};

LineWidths::LineWidths() = default;
LineWidths::~LineWidths() = default;

LineWidths::Font& LineWidths::fontFor(TTF_Font* font) {
    std::unique_ptr<Font>& entry = fonts_[font];
    if (!entry) entry = std::make_unique<Font>(font, scratch_);
    return *entry;
}

int LineWidths::measure(TTF_Font* font, std::string_view text) {
    if (!font || text.empty()) return 0;
    Font& f = fontFor(font);
    const int w = f.modelled(text, scratch_);
    return w >= 0 ? w : f.shaped(text, scratch_);
}

int LineWidths::trial(TTF_Font* font, std::string_view text) {
    if (!font || text.empty()) return 0;
    const int w = fontFor(font).modelled(text, scratch_);
    return w >= 0 ? w : shapedWidth(font, text, scratch_);
}

} // namespace ve
