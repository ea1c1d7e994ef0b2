// The boss look-ups every screen shares; the figures themselves live in the
// boss table beside the enemy code.
#include "core/BossCatalogue.h"
#include "core/Game.h"

std::string Game::get_boss_name_by_type(ENEMY_TYPE type) { return BossCatalogue::get_name(type); }

ve::Color3B Game::get_boss_blood_color(ENEMY_TYPE type) { return BossCatalogue::get_blood_color(type); }

std::vector<ENEMY_TYPE> Game::get_available_bosses() { return BossCatalogue::get_bosses(); }
