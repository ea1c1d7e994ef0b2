/*
 * Composes the result card and can write it to an image file. prepare() scales the popup picture
 * to the card's width, then hangs the player's figure and the text lines on the popup, so they are
 * laid out in its unscaled units and scale with it. The texts are read from Game at that moment
 * and do not follow later changes. saveSnapshot() builds a separate card just for the picture and
 * takes it down again.
 */
#include "scenes/ShareSquare.h"

#include <algorithm>
#include <cstdio>

#include "combat/Player.h"
#include "core/Game.h"
#include "engine/render/RenderTexture.h"
#include "progression/ShopManager.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr const char* kPopupPicture = "share/popup.png";

// The figure, in shares of the popup's own width (size) and size (place).
constexpr float kFigureWidth = 0.2f, kFigureHeight = 0.24f;
const ve::Vec2 kFigurePlace(0.5f, 0.495f);

const ve::Color3B kGold(254, 224, 58);

// The card's lines: heights and places in shares of the popup's own size.
struct LineStyle {
    ShareSquare::Line line;
    ve::Color3B colour;
    float height;
    float y;
};
// Heights are font sizes before any narrowing. On a popup 1000 x 1500 in its own units, the score
// is 0.1 x 1500 = 150 points high and centred at y = 0.35 x 1500 = 525.
const LineStyle kLines[] = {
    {ShareSquare::Line::Level, ve::Color3B::white(), 0.065f, 0.935f},
    {ShareSquare::Line::Score, kGold, 0.1f, 0.35f},
    {ShareSquare::Line::Challenge, kGold, 0.085f, 0.215f},
    {ShareSquare::Line::Hashtag, ve::Color3B::white(), 0.065f, 0.075f},
};
constexpr float kSpareLabelHeight = 0.05f;  // of the card's height
// A line never runs past the picture's edges: a wider face than the card's
// own is scaled down to this share of the picture's width.
constexpr float kLineMaxWidth = 0.92f;

std::string number(int value) {
    // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes 11 and the
    // terminator one more.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

std::string lineText(ShareSquare::Line line) {
    switch (line) {
    case ShareSquare::Line::Level: return ShareSquare::levelText();
    case ShareSquare::Line::Score: return number(Game::getScore(0));
    case ShareSquare::Line::Challenge: return "CAN YOU BEAT ME?";
    case ShareSquare::Line::Hashtag: return Game::kShareHashtag;
    default: return "";
    }
}

ve::Label* centredLabel(const std::string& text, float points, const ve::Color3B& colour) {
    // The floor of 1 keeps the font size positive when the height it is derived from is 0, as with
    // a missing popup picture.
    ve::Label* label = screen_parts::label(text, screen_parts::kBoldFont, std::max(1.0f, points), colour);
    label->setHorizontalAlignment(ve::TextHAlignment::Center);
    return label;
}

} // namespace

ShareSquare* ShareSquare::create(const ve::Size& size) { return ve::createObject<ShareSquare>(size); }

bool ShareSquare::init(const ve::Size& size) {
    if (!ve::Sprite::init()) return false;
    setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    // Only a box to lay out in: sprites do not pass their opacity on.
    setOpacity(0);
    return true;
}

std::string ShareSquare::levelText() {
    char text[32];
    // The level index counts from 0 and the card from 1: index 4 reads "LEVEL 5".
    std::snprintf(text, sizeof text, "LEVEL %i", Game::getLevelIndex() + 1);
    return text;
}

void ShareSquare::prepare() {
    // popup_ doubles as the mark that the card is built; a second call would otherwise add the
    // figure and the lines again.
    if (popup_) return;
    popup_ = screen_parts::picture(kPopupPicture);
    ContainerLayout::scaleToWidth(popup_.get(), getContentSize().width);
    popup_->setPosition(ContainerLayout::inside(this, 0.5f, 0.5f));
    addChild(popup_.get());

    const ve::Size own = popup_->getContentSize();
    // Both sides are shares of the popup's width, so the figure keeps its 5:6 proportions whatever
    // the popup's height: 200 x 240 on a width of 1000.
    figure_ = Player::createWithSize(nullptr, ve::Size(kFigureWidth * own.width, kFigureHeight * own.width));
    if (figure_) {
        // Anchored at the bottom middle, so kFigurePlace is where the figure stands, just under
        // half the popup's height, and not its centre.
        figure_->setAnchorPoint({0.5f, 0.0f});
        figure_->setPosition(ContainerLayout::inside(popup_.get(), kFigurePlace.x, kFigurePlace.y));
        figure_->prepare();
        figure_->refresh_player_outfit(ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS));
        popup_->addChild(figure_.get());
    }

    for (const LineStyle& style : kLines) {
        ve::Label* label = centredLabel(lineText(style.line), style.height * own.height, style.colour);
        label->setPosition(ContainerLayout::inside(popup_.get(), 0.5f, style.y));
        // Only a line that is too wide is scaled, so shorter ones keep their styled height. At a
        // popup width of 1000 the limit is 920.
        if (label->getContentSize().width > kLineMaxWidth * own.width)
            ContainerLayout::scaleToWidth(label, kLineMaxWidth * own.width);
        popup_->addChild(label);
        lines_[static_cast<int>(style.line)] = label;
    }
}

// Fills `slot`, a member of the card, on the first request and returns that same label afterwards;
// `text` counts only the first time, so a score that changes later does not show. The label is
// hidden and belongs to the card itself, not to the popup.
ve::Label* ShareSquare::spareLabel(ve::RefPtr<ve::Label>& slot, const std::string& text) {
    if (!slot) {
        slot = centredLabel(text, kSpareLabelHeight * getContentSize().height, ve::Color3B::white());
        slot->setVisible(false);
        addChild(slot.get());
    }
    return slot.get();
}

ve::Label* ShareSquare::getHashtagLabel() { return spareLabel(hashtag_, Game::kShareHashtag); }
ve::Label* ShareSquare::getscoreLabel() { return spareLabel(score_, number(Game::getScore(0))); }

// Draws a temporary card of the root's size and saves it to `path`. The answer is false without a
// root, a card or a render texture, and otherwise whatever saveToFile() reports.
bool ShareSquare::saveSnapshot(ve::Node* root, const std::string& path) {
    if (!root) return false;
    const ve::Size size = root->getContentSize();
    ShareSquare* card = create(size);
    if (!card) return false;
    // Holds the card through removeFromParent(), which gives up the parent's reference.
    ve::RefPtr<ShareSquare> keep(card);
    card->prepare();
    card->setPosition(ContainerLayout::inside(root, 0.5f, 0.5f));
    root->addChild(card, kSnapshotZ);

    bool saved = false;
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 375.4 gives 375 and 375.5
    // gives 376.
    if (ve::RenderTexture* picture = ve::RenderTexture::create(int(size.width + 0.5f), int(size.height + 0.5f))) {
        // Cleared to full transparency, so whatever the card leaves uncovered stays see-through in
        // the picture's pixels.
        picture->beginWithClear(ve::Color4B(0, 0, 0, 0));
        picture->drawNode(card);
        picture->end();
        saved = picture->saveToFile(path);
    }
    // Runs whether or not the picture was made or saved, so the root does not keep the temporary
    // card.
    card->removeFromParent();
    return saved;
}
