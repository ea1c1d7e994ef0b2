#pragma once
// The width in pixels of one line of text in an open font, as the font
// renderer's own measuring (TTF_SizeUTF8) gives it, for labels to lay out by.
//
// The renderer shapes every text it measures, and shaping allocates. A line of
// printable ASCII is measured instead from its glyphs' boxes and advances
// (each glyph's ink from its pen position, the pen moved by whole advances),
// which gives the shaper's figure wherever the shaper only places glyphs side
// by side. That is checked, not assumed: every character alone and every pair
// of neighbours is measured once by the shaper and compared, and a text with
// a character or pair that measured otherwise (kerning, a ligature) goes to
// the shaper. Every character, the pairs counters make (digits and their
// signs) and every character beside a space are checked when a font is first
// measured, so a counter or a caption changes without the heap; other pairs
// are checked on first sight.
//
// Texts the shaper measures are remembered per font (bounded), since labels
// go back and forth between the same few.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace ve {

class LineWidths {
public:
    LineWidths();
    ~LineWidths();

    // The width of `text` (one line, no newline) in `font`.
    int measure(TTF_Font* font, std::string_view text);
    // The same, for a text that is probably never shown (a candidate line
    // while wrapping): a text the shaper measures is not remembered.
    int trial(TTF_Font* font, std::string_view text);

    LineWidths(const LineWidths&) = delete;
    LineWidths& operator=(const LineWidths&) = delete;

private:
    class Font;
    Font& fontFor(TTF_Font* font);

    std::unordered_map<TTF_Font*, std::unique_ptr<Font>> fonts_;
    std::string scratch_;  // the shaper wants a terminated text; this keeps its room
};

} // namespace ve
