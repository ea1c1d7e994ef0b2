#pragma once
// How every enemy kind looks: box sizes, pictures and head offset, and for the
// sixty bosses their names, blood colours and hit-point factors. Pure data
// looked up by ENEMY_TYPE; nothing here can fail.
#include <string>
#include <vector>

#include "core/GameIds.h"
#include "engine/base/Types.h"

struct EnemyLook {
    ENEMY_TYPE type = ENEMY_TYPE(0);
    ve::Size torso;              // fractions of the figure's width and height
    ve::Size head;               // fractions of the figure's width and height
    std::string torso_picture;   // "" for the plain boxes
    std::string head_picture;    // "" for the plain boxes
    float head_dx = 0;           // head offset, fraction of the figure's width
};

struct BossCatalogue {
    // The look of the type: the plain kinds 1..3, the semi-bosses and the
    // bosses; zero boxes and no pictures for any other type.
    static EnemyLook get_look(ENEMY_TYPE type);
    // "" for anything but a boss of 20000..20059.
    static std::string get_name(ENEMY_TYPE type);
    // (0, 0, 0) for anything but a boss of 20000..20059.
    static ve::Color3B get_blood_color(ENEMY_TYPE type);
    // The boss's hit-point factor; 1 for anything but a boss of 20000..20059.
    static float get_hp_factor(ENEMY_TYPE type);
    // Every boss of the table, 20000..20059 ascending.
    static std::vector<ENEMY_TYPE> get_bosses();
};
