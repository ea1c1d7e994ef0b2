#pragma once
// A text node: TrueType text rasterised into a picture when the text, font,
// size, line layout or box change (never per frame) and drawn as one quad.
//
// Glyphs are rasterised white; the text colour and the node's displayed colour
// and opacity tint them at draw time, so colour changes and fades cost nothing.
// Content size is the laid-out text in points (or the box, when dimensions are
// given), available right after any setter.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace ve {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    // `fontFile` is looked up through FileUtils; when it is missing (the miss is
    // logged once) the label uses DejaVu Sans (Bold when the name says "Bold").
    // `fontSize` in points. `dimensions`: zero = the text's own size; a width
    // alone wraps lines at that width; width and height make a fixed box that
    // the text is aligned in and clipped to.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    // System fonts are DejaVu Sans (Bold when the name says "Bold").
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);
    static Label* create();

    bool init() override;
    bool initWithFont(const std::string& text, const std::string& fontFile, bool systemFont, float fontSize,
                      const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

    // UTF-8; "\n" breaks lines.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTTFFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    // Points; values below 1 become 1.
    void setFontSize(float points);
    float getFontSize() const { return fontSize_; }
    void setSystemFontSize(float points) { setFontSize(points); }
    float getSystemFontSize() const { return fontSize_; }

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    // A box width, no fixed height.
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    // Wraps lines at `width` points (0 = no wrapping) without widening the
    // content to it: the content is as wide as the longest line.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // Distance between baselines in points; 0 = the font's own.
    void setLineHeight(float points);
    float getLineHeight() const;

    void setHorizontalAlignment(TextHAlignment align);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment align);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v) { setHorizontalAlignment(h); setVerticalAlignment(v); }

    // Multiplies into the displayed colour and opacity; white by default.
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }

    // Lines after wrapping.
    int getStringNumLines() const { return int(lines_.size()); }
    // The rasterised text (made now if it is out of date); null for empty text.
    Texture2D* getTexture();

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    Rect getDrawBounds() const override { return Rect(Vec2(), contentSize_); }

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    Label();
    ~Label() override;

private:
    static Label* make(const std::string& text, const std::string& font, bool systemFont, float fontSize,
                       const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);
    struct Line {
        std::string text;
        int widthPixels = 0;
    };
    // Measures and breaks the text; sets the content size. Marks the picture stale.
    void relayout();
    void rasterise();
    // TTF_Font* for the current file and pixel size (looked up again only after
    // those change); null when no font can be opened.
    void* font();

    std::string text_, fontFile_;
    bool systemFont_ = true;
    float fontSize_ = 12;
    Size dimensions_;
    float maxLineWidth_ = 0, lineHeight_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_{255, 255, 255, 255};

    std::vector<Line> lines_;
    int pixelSize_ = 12, lineSkipPixels_ = 0, fontHeightPixels_ = 0;
    int boxPixelsW_ = 0, boxPixelsH_ = 0;
    bool pictureStale_ = true;
    void* font_ = nullptr;
    // What font_ was looked up for.
    bool fontLooked_ = false, fontForSystem_ = true;
    int fontForPixels_ = 0;
    std::string fontForFile_;
    RefPtr<Texture2D> texture_;
};

} // namespace ve
