#pragma once
// The game's view of the settings store: every key name and every value text
// is scrambled (SPEncryption) before it reaches ve::UserDefault and unscrambled
// on the way back. Holds no state; the store flushes itself.
//
// Value texts: bool "%d" of 0/1 (true exactly when the text is "1"), integer
// "%d" (read with atoi rules), float "%f" (read with strtod rules), string as
// it is. Nothing records the type; a value reads with whichever getter is used.
// Game thread only.
#include <functional>
#include <string>

class SPUserDefault {
public:
    // Told whether the stored value was readable (true) or the default took over.
    using Report = std::function<void(bool)>;

    // The shared instance; created on first use, never destroyed.
    static SPUserDefault* getInstance();

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    // Seconds since the epoch and other values past 2^31 ("%lld"); readable
    // with getIntegerForKey too (held at INT_MAX).
    void setInteger64ForKey(const std::string& key, long long value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    // The stored value, or `defaultValue` when it cannot be read; in that case
    // any entry under the plain key name is deleted and the default is stored.
    // An absent key reads as the default through the scrambled default text,
    // which counts as readable (no write), except for bools and the empty
    // string, whose absence counts as unreadable (the default is written).
    bool getBoolForKey(const std::string& key, bool defaultValue, const Report& report = {});
    // Integers read with atoi's rules but held at the type's limits instead of wrapping.
    int getIntegerForKey(const std::string& key, int defaultValue, const Report& report = {});
    long long getInteger64ForKey(const std::string& key, long long defaultValue, const Report& report = {});
    float getFloatForKey(const std::string& key, float defaultValue, const Report& report = {});
    std::string getStringForKey(const std::string& key, const std::string& defaultValue, const Report& report = {});

    // Deletes the entry stored under the scrambled key name.
    void removeValue(const std::string& key);

    // A composed key: `pattern` (a literal with one "%i") with the number in
    // decimal, as in "score_%i" → "score_0".
    static std::string numberedKey(const char* pattern, int number);

private:
    SPUserDefault() = default;
    // What the getters share: the unscrambled text under `key` (asking the
    // store with `defaultText` scrambled as its default), reported. "" means
    // unreadable: the plain-named entry is gone and the caller stores its default.
    // The result lives in a scratch buffer until the next read.
    const std::string& readText(const std::string& key, const std::string& defaultText, const Report& report);
    template <class T, class Set, class Parse>
    T readOrStore(const std::string& key, const T& defaultValue, const std::string& defaultText, const Report& report,
                  Set set, Parse parse);
};
