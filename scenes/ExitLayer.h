#pragma once
// The exit dialog: a question ("EXIT TO MENU?" or "QUIT THE GAME?") on a
// panel with yes and no, over a dark backdrop. It swallows every tap on what
// lies below, the menu's start tap included.
#include <functional>
#include <string>

#include "scenes/GameLayer.h"

class ExitLayer : public GameLayer {
public:
    // Null when init fails. Autoreleased.
    static ExitLayer* create();
    bool init() override;
    // Builds the dialog with `text` as the question. Call once.
    void prepare(const std::string& text);

    // ---- what the buttons report ----
    std::function<void()> onYes, onNo;

    ve::Sprite* getPanel() const { return panel_.get(); }
    SPButton* getYesButton() const { return yes_.get(); }
    SPButton* getNoButton() const { return no_.get(); }
    ve::Label* getQuestion() const { return question_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ExitLayer() = default;
    ~ExitLayer() override = default;

private:
    ve::RefPtr<ve::Sprite> panel_;  // child of the layer; the rest are the panel's
    ve::RefPtr<SPButton> yes_, no_;
    ve::RefPtr<ve::Label> question_;
};
