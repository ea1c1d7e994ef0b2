/*
 * Lays text out in lines, draws them in white into one texture and tints that texture when the
 * label is drawn. Setters that affect lines or box size run relayout, which picks the font, wraps
 * and measures the text, sets the content size and marks the picture stale; the alignment setters
 * only mark it stale. getTexture, which draw calls, rasterises a stale picture on demand from the
 * lines and pixel sizes relayout left, so layout must come first. Settings and content size are in
 * points, layout in pixels, joined by the content scale. Fonts come from one process-wide cache
 * that owns them.
 */
#include "engine/render/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MappedFile.h"
#include "engine/render/LineWidths.h"

namespace ve {

namespace {

constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Matches anywhere and in any case, so "Foo-SemiBold.ttf" counts as bold. The lambda takes
// unsigned char because std::tolower is undefined for negative values, which bytes above 0x7F can
// be as plain char.
bool namesBold(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("bold") != std::string::npos;
}

// Open fonts by (file, pixel size), kept for the process: labels change text
// far more often than font.
class FontCache {
public:
    static FontCache& get() {
        static FontCache cache;
        return cache;
    }

    LineWidths& widths() { return widths_; }

    // A system font's name is never looked up as a file: it only decides between the regular and
    // the bold fallback. The same fallback serves a file that is not found or does not open. The
    // result stays the cache's, so callers must not close it; null means no font at all.
    TTF_Font* font(const std::string& fontFile, bool systemFont, int pixelSize) {
        if (!ready_) return nullptr;
        std::string path;
        if (!systemFont && !fontFile.empty()) path = FileUtils::getInstance()->fullPathForFilename(fontFile);
        if (path.empty()) path = namesBold(fontFile) ? kFallbackBold : kFallbackRegular;
        if (TTF_Font* f = open(path, pixelSize)) return f;
        std::string fallback = namesBold(fontFile) ? kFallbackBold : kFallbackRegular;
        // If the path was already the fallback, a second open would only return the remembered
        // failure.
        return path == fallback ? nullptr : open(fallback, pixelSize);
    }

private:
    FontCache() {
        ready_ = TTF_WasInit() || TTF_Init() == 0;
        if (!ready_) log("Label: the font renderer does not start: %s", TTF_GetError());
    }
    // The body runs before the members are destroyed, so the fonts close while the mappings they
    // read from still exist. Failed opens are stored as null and skipped.
    ~FontCache() {
        for (auto& [key, f] : fonts_)
            if (f) TTF_CloseFont(f);
    }

    TTF_Font* open(const std::string& path, int pixelSize) {
        auto key = std::make_pair(path, pixelSize);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        // try_emplace maps a file only when its path is new, so all pixel sizes of one font share
        // a mapping. Later insertions do not move map entries, which keeps it in place for fonts
        // already open.
        TTF_Font* f = nullptr;
        // From memory: read through a file stream, every glyph the renderer
        // loads costs a seek and a read of the disk file.
        const MappedFile& file = files_.try_emplace(path, path).first->second;
        if (file.data()) {
            // SDL reads these bytes where they lie, without a copy, so the mapping must outlive
            // the font. The 1 hands the stream to TTF_OpenFontRW to close; that does not release
            // the mapping.
            if (SDL_RWops* memory = SDL_RWFromConstMem(file.data(), int(file.size())))
                f = TTF_OpenFontRW(memory, 1, pixelSize);
        } else {
            f = TTF_OpenFont(path.c_str(), pixelSize);
        }
        if (!f) log("Label: cannot open font %s: %s", path.c_str(), TTF_GetError());
        fonts_[key] = f;  // a failure is remembered, so it is logged once
        return f;
    }

    bool ready_ = false;
    // Font files by path, mapped for as long as their fonts are open.
    std::map<std::string, MappedFile> files_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    LineWidths widths_;
};

int textWidth(TTF_Font* font, std::string_view text) { return FontCache::get().widths().measure(font, text); }

// The width of a candidate line while wrapping: most candidates are never shown.
int trialWidth(TTF_Font* font, std::string_view text) { return FontCache::get().widths().trial(font, text); }

// Bytes in the UTF-8 sequence that starts with `lead`.
std::size_t utf8Length(unsigned char lead) {
    // The top bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 0xE, so three. A
    // stray continuation byte or bad lead counts as one, so a caller stepping through text still
    // advances.
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// Pixels per point. Layout divides by it, so zero or a negative factor becomes 1.
float contentScale() {
    float scale = Director::getInstance()->getContentScaleFactor();
    return scale > 0 ? scale : 1.0f;
}

} // namespace

Label::Label() { anchor_ = {0.5f, 0.5f}; }
Label::~Label() = default;

// Construct, initialise, autorelease; a failed init yields no label.
Label* Label::make(const std::string& text, const std::string& font, bool systemFont, float fontSize,
                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    // Node::init is named outright so that Label::init does not first lay the label out with its
    // own defaults.
    auto* label = new Label();
    if (!label->Node::init() || !label->initWithFont(text, font, systemFont, fontSize, dimensions, hAlign, vAlign)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::create() { return make("", "", true, 12, Size(), TextHAlignment::Left, TextVAlignment::Top); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return make(text, fontFile, false, fontSize, dimensions, hAlign, vAlign);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return make(text, fontName, true, fontSize, dimensions, hAlign, vAlign);
}

bool Label::init() {
    return Node::init() && initWithFont("", "", true, 12, Size(), TextHAlignment::Left, TextVAlignment::Top);
}

// Fields are set directly, not through the setters, so the layout runs once. A dimension of 0
// leaves that side to the text. A missing font is no failure here: the label is made but draws
// nothing.
bool Label::initWithFont(const std::string& text, const std::string& fontFile, bool systemFont, float fontSize,
                         const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    text_ = text;
    fontFile_ = fontFile;
    systemFont_ = systemFont;
    fontSize_ = std::max(1.0f, fontSize);
    dimensions_ = {std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height)};
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    relayout();
    return true;
}

// Keeps the last answer, null included, until file, kind or pixel size changes; fontLooked_ tells
// "not found" from "not asked yet". pixelSize_ must be current before the call.
void* Label::font() {
    if (!fontLooked_ || fontForFile_ != fontFile_ || fontForSystem_ != systemFont_ || fontForPixels_ != pixelSize_) {
        font_ = FontCache::get().font(fontFile_, systemFont_, pixelSize_);
        fontLooked_ = true;
        fontForFile_ = fontFile_;
        fontForSystem_ = systemFont_;
        fontForPixels_ = pixelSize_;
    }
    return font_;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

// The same name still needs a new layout if the label was using a system font, since only now is
// it looked up as a file.
void Label::setTTFFontFile(const std::string& fontFile) {
    if (fontFile == fontFile_ && !systemFont_) return;
    fontFile_ = fontFile;
    systemFont_ = false;
    relayout();
}

// Clamped before the comparison, so setting 0 twice lays out once: the second call compares 1 with
// 1.
void Label::setFontSize(float points) {
    points = std::max(1.0f, points);
    if (points == fontSize_) return;
    fontSize_ = points;
    relayout();
}

void Label::setDimensions(float width, float height) {
    Size d{std::max(0.0f, width), std::max(0.0f, height)};
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

// Takes effect only while the dimensions' width is 0. Unlike that width it wraps without fixing
// the box, which still shrinks to the widest line.
void Label::setMaxLineWidth(float width) {
    width = std::max(0.0f, width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

void Label::setLineHeight(float points) {
    points = std::max(0.0f, points);
    if (points == lineHeight_) return;
    lineHeight_ = points;
    relayout();
}

// Gives the spacing in use, rounded to whole pixels: 10.3 points at scale 2 become 21 pixels and
// read back as 10.5. It is 0 when no font was found.
float Label::getLineHeight() const { return lineSkipPixels_ / contentScale(); }

// Alignment moves lines inside the box but changes neither their breaks nor the box, so a new
// picture is enough.
void Label::setHorizontalAlignment(TextHAlignment align) {
    if (align == hAlign_) return;
    hAlign_ = align;
    pictureStale_ = true;
}

void Label::setVerticalAlignment(TextVAlignment align) {
    if (align == vAlign_) return;
    vAlign_ = align;
    pictureStale_ = true;
}

void Label::relayout() {
    const float scale = contentScale();
    // Set before font() is called, which looks the font up by this size: 12 points at scale 1.5
    // ask for 18 pixels.
    pixelSize_ = std::max(1, int(std::lround(fontSize_ * scale)));
    std::size_t lineCount = 0;
    pictureStale_ = true;
    auto* f = static_cast<TTF_Font*>(font());
    int textW = 0, textH = 0;
    if (f) {
        fontHeightPixels_ = TTF_FontHeight(f);
        lineSkipPixels_ = lineHeight_ > 0 ? std::max(1, int(std::lround(lineHeight_ * scale))) : TTF_FontLineSkip(f);
        float wrapPoints = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
        // Rounded down so that a wrapped line does not outgrow the box: 100.5 points at scale 1.5
        // allow 150 pixels. 0 turns wrapping off.
        int wrap = wrapPoints > 0 ? int(std::floor(wrapPoints * scale)) : 0;

        // Lines are written over the previous layout's, keeping their room:
        // a label whose text changes lays itself out again without the heap.
        auto push = [&](std::string_view text) {
            if (lineCount == lines_.size()) lines_.emplace_back();
            Line& line = lines_[lineCount++];
            line.text.assign(text);
            line.widthPixels = textWidth(f, text);
        };
        const std::string_view all(text_);
        std::size_t start = 0;
        // With <=, a trailing newline gives a last empty line: "a\n" makes two lines. Empty text
        // makes none.
        while (!all.empty() && start <= all.size()) {
            std::size_t end = all.find('\n', start);
            if (end == std::string_view::npos) end = all.size();
            const std::string_view paragraph = all.substr(start, end - start);
            if (wrap <= 0 || textWidth(f, paragraph) <= wrap) {
                push(paragraph);
            } else {
                // Greedy by words; a word wider than the line is cut between characters.
                std::string current;
                std::size_t pos = 0;
                while (pos <= paragraph.size()) {
                    std::size_t space = paragraph.find(' ', pos);
                    if (space == std::string::npos) space = paragraph.size();
                    std::string word(paragraph.substr(pos, space - pos));
                    pos = space + 1;
                    // Repeated spaces inside a line survive, as each adds an empty word. Spaces at
                    // the start of a line are lost, because an empty current takes the word
                    // without a separator.
                    std::string candidate = current.empty() ? word : current + " " + word;
                    if (trialWidth(f, candidate) <= wrap) {
                        current = candidate;
                        continue;
                    }
                    if (!current.empty()) push(current);
                    current.clear();
                    // Reached by any word that does not fit after current, even one that fits on a
                    // line of its own; that one is simply rebuilt whole. The last piece stays in
                    // current, so the next word can join it.
                    for (std::size_t i = 0; i < word.size();) {
                        std::size_t n = utf8Length(static_cast<unsigned char>(word[i]));
                        std::string next = current + word.substr(i, n);
                        // The check for an empty current gives each line at least one character,
                        // even one wider than the wrap width; otherwise an empty line would be
                        // pushed before it.
                        if (!current.empty() && trialWidth(f, next) > wrap) {
                            push(current);
                            next = word.substr(i, n);
                        }
                        current = next;
                        i += n;
                    }
                }
                if (!current.empty()) push(current);
            }
            start = end + 1;
        }
        // Drops lines left over from a longer earlier layout.
        lines_.resize(lineCount);
        for (const Line& line : lines_) textW = std::max(textW, line.widthPixels);
        // The last line takes the full font height, the others one line skip: three lines with
        // skip 20 and height 24 need 64 pixels.
        if (!lines_.empty()) textH = int(lines_.size() - 1) * lineSkipPixels_ + fontHeightPixels_;
    } else {
        lines_.clear();
        fontHeightPixels_ = lineSkipPixels_ = 0;
    }
    Size content{dimensions_.width > 0 ? dimensions_.width : textW / scale,
                 dimensions_.height > 0 ? dimensions_.height : textH / scale};
    // Going to points and back can turn 37 pixels into 37.000002, which would round up to 38; the
    // small subtraction absorbs that.
    boxPixelsW_ = int(std::ceil(content.width * scale - 1e-3f));
    boxPixelsH_ = int(std::ceil(content.height * scale - 1e-3f));
    setContentSize(content);
}

void Label::rasterise() {
    // Cleared before the early return, so a label with nothing to show is not tried again on every
    // draw, only after the next change.
    pictureStale_ = false;
    texture_.reset();
    auto* f = static_cast<TTF_Font*>(font());
    if (!f || lines_.empty() || boxPixelsW_ <= 0 || boxPixelsH_ <= 0) return;

    const int W = boxPixelsW_, H = boxPixelsH_;
    std::vector<uint8_t> rgba(std::size_t(W) * H * 4, 0);
    int textH = int(lines_.size() - 1) * lineSkipPixels_ + fontHeightPixels_;
    // Negative when the text is taller than the box and not top-aligned: H 50 and textH 64 centre
    // at -7. The bounds checks below then clip the overflow.
    int top = vAlign_ == TextVAlignment::Top ? 0 : vAlign_ == TextVAlignment::Center ? (H - textH) / 2 : H - textH;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        // A blank line draws nothing but keeps its place, since y0 comes from the index.
        if (line.text.empty()) continue;
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, line.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!glyphs) continue;
        // A known format puts the alpha in the top byte, where the loop below reads it.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(glyphs);
        if (!argb) continue;
        int left = hAlign_ == TextHAlignment::Left     ? 0
                   : hAlign_ == TextHAlignment::Center ? (W - argb->w) / 2
                                                       : W - argb->w;
        int y0 = top + int(i) * lineSkipPixels_;
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            int ty = y0 + y;
            if (ty < 0 || ty >= H) continue;
            // pitch counts bytes and may include padding, so the row is found in bytes before the
            // cast.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w; ++x) {
                int tx = left + x;
                if (tx < 0 || tx >= W) continue;
                unsigned a = row[x] >> 24;
                if (!a) continue;
                uint8_t* px = &rgba[(std::size_t(ty) * W + tx) * 4];
                // White glyphs, premultiplied: every channel is the coverage; overlapping lines add as source-over.
                unsigned out = a + px[3] * (255u - a) / 255u;
                // Coverage 128 over 100 gives 128 + 100 * 127 / 255 = 177. The sum cannot pass
                // 255, so the cast loses nothing.
                px[0] = px[1] = px[2] = px[3] = static_cast<uint8_t>(out);
            }
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
    }
    texture_ = Texture2D::createWithPixels(W, H, std::move(rgba), true);
}

// Several changes between two draws cost one rasterising. The label holds on to the texture and
// lets it go at the next one, so the pointer should not be kept.
Texture2D* Label::getTexture() {
    if (pictureStale_) rasterise();
    return texture_.get();
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    Texture2D* texture = getTexture();
    if (!texture) return;
    const Color3B& c = getDisplayedColor();
    // The glyphs are white, so a new colour or opacity needs no new picture. Each channel is a
    // product scaled back to a byte: 200 * 128 / 255 = 100.
    Color4B color(uint8_t(c.r * textColor_.r / 255), uint8_t(c.g * textColor_.g / 255),
                  uint8_t(c.b * textColor_.b / 255), uint8_t(getDisplayedOpacity() * textColor_.a / 255));
    if (color.a == 0) return;
    // The quad spans the content size in points, while the texture has whole pixels, so a
    // fractional box is scaled very slightly.
    drawQuad(renderer, texture, transform, contentSize_, color, BlendMode::Normal);
}

} // namespace ve
