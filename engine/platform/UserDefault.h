#pragma once
// The engine's key-value settings store: one file "UserDefault.xml" in the
// writable folder, loaded on first use, written when dirty once per frame
// (Director::step) and on background and quit, always atomically. An unreadable
// file is kept beside it as "*.corrupt" and the store starts empty.
#include <map>
#include <string>

namespace ve {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Forgets the loaded state so the next access reloads from disk (tests use
    // it after changing the writable folder).
    static void reset();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    bool hasKey(const std::string& key);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    bool isDirty() const { return dirty_; }
    // Writes now if dirty; returns false when the write failed (logged).
    bool flush();

private:
    void load();
    std::map<std::string, std::string> values_;
    bool loaded_ = false;
    bool dirty_ = false;
};

} // namespace ve
