#pragma once
// What the settings screen tells its owner: the player flipped a switch
// (a settings_type). The owner decides what flipping means; nothing by default.
class SettingsDelegate {
public:
    virtual ~SettingsDelegate() = default;
    virtual void settings_did_change(int setting) {}
};
