/*
 * Writes one line of game state per call to a text file, read from the running GameScene. frame
 * gathers the values and asks screenName, which walks a table of rules and takes the first that
 * holds. Without a scene or gameplay the line still comes out, with zeros in place of the missing
 * values. open must have succeeded before, or frame does nothing.
 */
#include "desktop/RunTrace.h"

#include <cstring>

#include "combat/Player.h"
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "gameplay/Gameplayb2d.h"
#include "scenes/GameScene.h"
#include "scenes/LoadingLayer.h"
#include "scenes/SceneFade.h"

namespace velvo {

namespace {

GameScene* runningScene() { return GameScene::find(ve::Director::getInstance()->getRunningScene()); }

// Topmost first.
struct ScreenRule {
    const char* name;
    bool (*shows)(const GameScene&);
};
// Order decides: a layer shown over a started run must stand above "run", or it would never be
// named.
const ScreenRule kScreens[] = {
    {"fade", [](const GameScene& s) { return SceneFade::isFading(s.getScene()); }},
    {"loading", [](const GameScene& s) { return findLoadingScreen(s) != nullptr; }},
    {"exit", [](const GameScene& s) { return s.exitLayer() != nullptr; }},
    {"continue", [](const GameScene& s) { return s.continueLayer() != nullptr; }},
    {"gameover", [](const GameScene& s) { return s.gameOverLayer() != nullptr; }},
    {"rate_popup", [](const GameScene& s) { return s.ratePopup() != nullptr; }},
    {"coins_given", [](const GameScene& s) { return s.coinsGivenLayer() != nullptr; }},
    {"run", [](const GameScene& s) { return s.started(); }},
};

} // namespace

// Looks at the overlay's direct children only and goes by their type.
ve::Node* findLoadingScreen(const GameScene& scene) {
    if (!scene.overlay()) return nullptr;
    for (ve::Node* child : scene.overlay()->getChildren())
        if (dynamic_cast<LoadingLayer*>(child)) return child;
    return nullptr;
}

RunTrace::~RunTrace() {
    if (file_) std::fclose(file_);
}

// Mode "w" empties a file left by an earlier run.
bool RunTrace::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) error = "cannot write " + path + ": " + std::strerror(errno);
    return file_ != nullptr;
}

const char* RunTrace::screenName() {
    const GameScene* scene = runningScene();
    if (!scene) return "start";
    for (const ScreenRule& rule : kScreens)
        if (rule.shows(*scene)) return rule.name;
    return "menu";
}

void RunTrace::frame(unsigned frame) {
    if (!file_) return;
    const GameScene* scene = runningScene();
    const Gameplayb2d* g = scene ? scene->gameplay() : nullptr;
    // Stays (0, 0) unless the player has a parent, whose space is needed to get a world point.
    ve::Vec2 player;
    if (g && g->player && g->player->getParent())
        player = g->player->getParent()->convertToWorldSpace(g->player->getPosition());
    // Nine significant digits tell any two floats apart, so even the smallest drift between two
    // runs shows.
    std::fprintf(file_, "frame %u %s score %d kills %d player %.9g %.9g shots %zu\n", frame, screenName(),
                 g ? g->getScore() : 0, g ? g->kills : 0, double(player.x), double(player.y),
                 g ? g->player_shots.size() + g->enemy_shots.size() : std::size_t(0));
    // Someone may be following the file while the game runs.
    std::fflush(file_);
}

} // namespace velvo
