#pragma once
// Writes the shop's black list the way the shop keeps it, for tests that need
// a list in a given state (some bosses defeated, unknown types, a number).
// The shared shop state is reloaded from the record afterwards.
#include <utility>
#include <vector>

#include "progression/ShopDataModel.h"
#include "progression/ShopManager.h"

namespace progression_test {

// Replaces the black list with `entries` (enemy type, defeated) as list `number`.
inline void writeBlackList(const std::vector<std::pair<int, bool>>& entries, int number) {
    ShopDataModel model;
    model.preload();
    rapidjson::Document& doc = model.getDocument();
    auto& a = model.getAllocator();
    doc.RemoveMember("blacklist_items");
    doc.RemoveMember("blacklist_index");
    rapidjson::Value list(rapidjson::kArrayType);
    for (const auto& [type, defeated] : entries) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("enemy_type", type, a);
        entry.AddMember("enemy_defeated", defeated, a);
        list.PushBack(entry, a);
    }
    doc.AddMember("blacklist_items", list, a);
    doc.AddMember("blacklist_index", number, a);
    model.save();
    ShopManager::getInstance()->preload();
}

} // namespace progression_test
