/*
 * Puts a question with a yes and a no button on a panel over a half-transparent black backdrop.
 * Touch blocking is set in init(), before anything is visible; prepare() then builds the panel
 * first, because the buttons and the question are its children and take their sizes and places
 * from it.
 */
#include "scenes/ExitLayer.h"

#include <algorithm>

#include "scenes/ScreenParts.h"

namespace {

constexpr uint8_t kBackdropOpacity = 150;
constexpr const char* kPanelPicture = "exit/popup.png";
const ve::Vec2 kPanelPlace(0.5f, 0.52f);  // of the layer's size
constexpr float kPanelWidth = 0.7f;       // of cw

// Children of the panel, in shares of its own (unscaled) size.
struct PanelButton {
    const char* picture;
    ve::Vec2 place;
};
constexpr PanelButton kYes{"exit/yes.png", {0.3f, 0.4f}};
constexpr PanelButton kNo{"exit/no.png", {0.7f, 0.4f}};
constexpr float kButtonWidth = 0.335f;  // of the panel's width
constexpr float kQuestionHeight = 0.15f;  // of the panel's height
const ve::Vec2 kQuestionPlace(0.5f, 0.8f);

} // namespace

ExitLayer* ExitLayer::create() { return ve::createObject<ExitLayer>(); }

bool ExitLayer::init() {
    if (!GameLayer::init()) return false;
    setTouchBlock(true);
    return true;
}

void ExitLayer::prepare(const std::string& text) {
    // A later call changes nothing, so the first text stays.
    if (panel_) return;  // built once
    const ContainerLayout l = layout();
    ve::Sprite* backdrop = getBg();
    backdrop->setColor(ve::Color3B::black());
    backdrop->setOpacity(kBackdropOpacity);

    const ve::Size screen = getContentSize();
    panel_ = screen_parts::picture(kPanelPicture);
    panel_->setPosition(kPanelPlace.x * screen.width, kPanelPlace.y * screen.height);
    l.fitWidth(panel_.get(), kPanelWidth);
    addChild(panel_.get(), 1);

    // This is the unscaled size; the panel's scale then applies to its children as well. For a 600
    // × 400 picture the yes button is 201 wide at (180, 160), and the question is 60 high.
    const ve::Size panel = panel_->getContentSize();
    auto addButton = [&](const PanelButton& entry, std::function<void()>* callback) {
        SPButton* button = addReportingButton(entry.picture, callback, panel_.get(), 1);
        ContainerLayout::scaleToWidth(button, kButtonWidth * panel.width);
        button->setPosition(ContainerLayout::inside(panel_.get(), entry.place.x, entry.place.y));
        return button;
    };
    yes_ = addButton(kYes, &onYes);
    no_ = addButton(kNo, &onNo);

    // The lower limit keeps the font size at 1 or more even if the panel has no height.
    question_ = screen_parts::label(text, screen_parts::kRegularFont, std::max(1.0f, kQuestionHeight * panel.height));
    question_->setPosition(ContainerLayout::inside(panel_.get(), kQuestionPlace.x, kQuestionPlace.y));
    panel_->addChild(question_.get(), 1);
}
