#pragma once
// The engine's key-value settings store: one file "UserDefault.xml" in the
// writable folder, loaded on first use, written when dirty once per frame
// (Director::step) and on background and quit, always atomically. An unreadable
// file is kept beside it as "*.corrupt" and the store starts empty.
//
// Values are kept as text: bool "true"/"false" (read: "true" or "1"), integer
// decimal, float with nine significant digits. A getter returns its default
// only when the key is absent. Game thread only.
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
    // Writes now if dirty; returns false when the write failed (logged once
    // per failing stretch; the store stays dirty and the next flush retries).
    bool flush();

private:
    void load();
    // The stored text under `key`, or nullptr. Loads on first use.
    const std::string* find(const std::string& key);
    // Stores `text`; marks dirty only when it changes the entry.
    void put(const std::string& key, std::string text);

    std::map<std::string, std::string> values_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool writeFailing_ = false;
};

} // namespace ve
