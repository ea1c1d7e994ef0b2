#pragma once
// Every progression test starts from fresh services (support/ServiceReset.h):
// an empty writable folder of its own, the shared shop state reloaded from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/UserDefault.h"
#include "progression/ShopManager.h"
#include "support/ServiceFixture.h"

class FreshFolder : public velvo_test::GameServicesTest {
protected:
    static ShopManager* shop() { return ShopManager::getInstance(); }

    // What a new launch sees: the store as written to disk and the record
    // read back from its file.
    static void relaunch() {
        ve::UserDefault::getInstance()->flush();
        ve::UserDefault::reset();
        shop()->preload();
    }

    std::string path(const std::string& name) const { return inFolder(name); }
};
