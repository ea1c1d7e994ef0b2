#pragma once
// The result card a player shares: the popup picture with the gunman in the
// selected outfit, "LEVEL n", the best score, "CAN YOU BEAT ME?" and the
// hashtag. The card itself is an invisible box of the size it was made with;
// the picture fills its width and carries the figure and the labels, so they
// scale with it. Game thread only.
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Label.h"
#include "engine/scene/Sprite.h"

class Player;

class ShareSquare : public ve::Sprite {
public:
    // The card's lines, in the order they are built.
    enum class Line { Level, Score, Challenge, Hashtag, count };

    static constexpr const char* kSnapshotFile = "snapshot.png";
    // Depth of the card rendered for a share, on the scene's root.
    static constexpr int kSnapshotZ = 99999;

    // An empty card of `size` points. Autoreleased; null when init fails.
    static ShareSquare* create(const ve::Size& size);
    // Builds the picture, the figure and the labels from the stored level and
    // best score. Call once; a second call does nothing.
    void prepare();

    // "LEVEL n": the stored "level_reached" + 1, so a player who never
    // reached a level sees level 1.
    static std::string levelText();

    ve::Sprite* getPopup() const { return popup_.get(); }
    Player* getFigure() const { return figure_.get(); }
    ve::Label* getLine(Line line) const { return lines_[static_cast<int>(line)].get(); }

    // Spare labels made on first use (the hashtag and the best score in the
    // bold face, children of the card, hidden); the card itself shows its
    // own lines instead.
    ve::Label* getHashtagLabel();
    ve::Label* getscoreLabel();

    // Renders a fresh card of `root`'s size, prepared and centred on `root`
    // (at kSnapshotZ) for the moment of drawing, into a picture of that size
    // and writes it as a PNG to `path` (absolute; replaced atomically). The
    // card is removed again either way. False (logged by the writer) when the
    // picture could not be made or written.
    static bool saveSnapshot(ve::Node* root, const std::string& path);

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShareSquare() = default;
    ~ShareSquare() override = default;
    bool init(const ve::Size& size);

private:
    ve::Label* spareLabel(ve::RefPtr<ve::Label>& slot, const std::string& text);

    ve::RefPtr<ve::Sprite> popup_;  // child of the card; the rest are the popup's
    ve::RefPtr<Player> figure_;
    ve::RefPtr<ve::Label> lines_[static_cast<int>(Line::count)];
    ve::RefPtr<ve::Label> hashtag_, score_;
};
