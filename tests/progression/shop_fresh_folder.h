#pragma once
// Every progression test starts from an empty writable folder of its own: no
// settings store, no shop record. The shared shop state is reloaded from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "progression/ShopManager.h"

class FreshFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velvo-progression-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ve::FileUtils::getInstance()->setWritablePath(folder_);
        ve::UserDefault::reset();
        shop()->setDelegate(nullptr);
        shop()->preload();
    }

    void TearDown() override {
        shop()->setDelegate(nullptr);
        std::filesystem::remove_all(folder_);
    }

    static ShopManager* shop() { return ShopManager::getInstance(); }

    // What a new launch sees: the store as written to disk and the record
    // read back from its file.
    static void relaunch() {
        ve::UserDefault::getInstance()->flush();
        ve::UserDefault::reset();
        shop()->preload();
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    std::string folder_;
};
