/*
 * Draws one boss row and adapts it when the row is reused for another boss. setEntry only stores
 * the type and the defeated flag; nothing changes on screen until updateContent reads them. That
 * method creates the band, mark and name once, then sizes and places everything again on each
 * call. The figure is replaced only when the type changes, and placeFigure seats it last because
 * it reads the mark's position.
 */
#include "scenes/rewards/BossListCell.h"

#include "combat/Enemy.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "engine/render/Label.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr const char* kDefeatedPicture = "bosslist/defeated.png";
constexpr const char* kStandingPicture = "bosslist/not_defeated.png";
constexpr float kBackgroundWidth = 0.9f;    // of the row's width
const ve::Size kFigureSize(0.1f, 0.5f);    // of the background's own size
constexpr int kFigureZ = 2, kMarkZ = 5;
constexpr float kNameHeight = 0.18f;        // of the row's height
const ve::Vec2 kNamePlace(0.36f, 0.5f);    // of the row
const ve::Color3B kDefeatedInk(112, 129, 138);

} // namespace

BossListCell* BossListCell::create() { return ve::createObject<BossListCell>(); }

void BossListCell::setEntry(int enemyType, bool defeated) {
    enemyType_ = enemyType;
    defeated_ = defeated;
}

void BossListCell::updateContent() {
    SPCollectionViewCell::updateContent();
    const ve::Size cell = getContentSize();
    const char* picture = defeated_ ? kDefeatedPicture : kStandingPicture;
    if (!background_) {
        background_ = screen_parts::picture(picture);
        addChild(background_.get());
        mark_ = screen_parts::picture("bosslist/killed_enemy.png");
        background_->addChild(mark_.get(), kMarkZ);
        name_ = screen_parts::label("", screen_parts::kRegularFont, kNameHeight * cell.height);
        name_->setAnchorPoint({0, 0.5f});
        name_->setHorizontalAlignment(ve::TextHAlignment::Left);
        addChild(name_.get(), 1);
    } else {
        background_->setTexture(picture);
    }
    ContainerLayout::scaleToWidth(background_.get(), kBackgroundWidth * cell.width);
    background_->setPosition(0.5f * cell.width, 0.5f * cell.height);

    // This is the band's unscaled size. The mark and figure are its children, so they are laid out
    // in its own space and the band's scale is applied on top.
    const ve::Size band = background_->getContentSize();
    ContainerLayout::scaleToHeight(mark_.get(), band.height);
    mark_->setPosition(0.5f * mark_->getBoundingBox().size.width, 0.5f * band.height);
    mark_->setVisible(defeated_);

    // A figure that could not be created is tried again on the next update, even for the same
    // type, because the pointer is still null.
    if (!figure_ || shownType_ != enemyType_) {
        if (figure_) figure_->removeFromParent();
        figure_ = Enemy::createWithSize(nullptr, ve::Size(kFigureSize.width * band.width, kFigureSize.height * band.height), 1);
        if (figure_) {
            figure_->setAnchorPoint({0.5f, 0});
            figure_->prepare(ENEMY_TYPE(enemyType_));
            if (figure_->weapon) figure_->weapon->setVisible(false);
            background_->addChild(figure_.get(), kFigureZ);
        }
        shownType_ = enemyType_;
    }
    placeFigure();

    name_->setString(Game::get_boss_name_by_type(ENEMY_TYPE(enemyType_)));
    name_->setFontSize(kNameHeight * cell.height);
    name_->setColor(defeated_ ? kDefeatedInk : ve::Color3B::white());
    name_->setPosition(kNamePlace.x * cell.width, kNamePlace.y * cell.height);
}

// The figure's anchor is at its bottom centre, so y is where its lower edge goes. With a band 200
// high, a head of 40 and a torso of 60, y is 100 - 20 - 30 = 50. A missing head or torso counts as
// 0.
void BossListCell::placeFigure() {
    if (!figure_) return;
    const float bandHeight = background_->getContentSize().height;
    const float head = figure_->head_sprite ? figure_->head_sprite->getBoundingBox().size.height : 0;
    const float body = figure_->torso_sprite ? figure_->torso_sprite->getBoundingBox().size.height : 0;
    figure_->setPosition(mark_->getPositionX(), 0.5f * bandHeight - 0.5f * head - 0.5f * body);
}
