/*
 * Keeps typed settings as text in ve::UserDefault, with key and value both scrambled by
 * SPEncryption. Setters format their value and hand it to put. Getters go through readOrStore,
 * which lets readText fetch and unscramble the text, then parses it, or writes and returns the
 * default when the text is empty. Both ways share one set of scratch strings per thread, so the
 * text readText returns lasts only until the next read on that thread.
 */
#include "core/SPUserDefault.h"

#include <cstdio>
#include <cstdlib>

#include "core/SPEncryption.h"
#include "engine/platform/StoreText.h"
#include "engine/platform/UserDefault.h"

namespace {

ve::UserDefault& store() { return *ve::UserDefault::getInstance(); }

// Scratch texts of the game thread: a coin frame reads and writes a handful
// of values, and with these it does so without touching the heap.
struct Scratch {
    std::string key, value, plain;
};
Scratch& scratch() {
    // One set per thread, so calls on different threads do not overwrite each other's texts. The
    // strings keep their capacity from call to call.
    static thread_local Scratch s;
    return s;
}

// Short texts (numbers) fit the string's own buffer.
std::string integerText(long long value) {
    // The longest value, -9223372036854775808, takes 20 characters and the closing zero.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    return buffer;
}

std::string floatText(float value) {
    // "%f" of the largest float needs 46 characters.
    char buffer[64];
    // Six decimals are kept, so 0.0000001 is stored as "0.000000" and reads back as 0.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

// Scrambling has no random part: the same key text gives the same stored name each time, which is
// how readText and removeValue find the entry again.
void put(const std::string& key, std::string_view text) {
    Scratch& s = scratch();
    SPEncryption::encryptInto(key, s.key);
    SPEncryption::encryptInto(text, s.value);
    store().setStringForKey(s.key, s.value);
}

} // namespace

SPUserDefault* SPUserDefault::getInstance() {
    static SPUserDefault instance;
    return &instance;
}

void SPUserDefault::setBoolForKey(const std::string& key, bool value) { put(key, value ? "1" : "0"); }
void SPUserDefault::setIntegerForKey(const std::string& key, int value) { put(key, integerText(value)); }
void SPUserDefault::setInteger64ForKey(const std::string& key, long long value) { put(key, integerText(value)); }
void SPUserDefault::setFloatForKey(const std::string& key, float value) { put(key, floatText(value)); }
void SPUserDefault::setStringForKey(const std::string& key, const std::string& value) { put(key, value); }

// Returns a reference into the scratch, with an empty text meaning unreadable. Parse or copy it
// before reading another setting.
const std::string& SPUserDefault::readText(const std::string& key, const std::string& defaultText,
                                           const Report& report) {
    Scratch& s = scratch();
    SPEncryption::encryptInto(key, s.key);
    const std::string* stored = store().peekStringForKey(s.key);
    if (stored) {
        SPEncryption::decryptInto(*stored, s.plain);
    } else {
        // An absent key reads as its scrambled default would.
        SPEncryption::encryptInto(defaultText, s.value);
        SPEncryption::decryptInto(s.value, s.plain);
    }
    // Runs while the result still sits in the scratch, so the callback must not read a setting on
    // this thread. An absent key with a readable default is reported as true, since the default's
    // text has taken its place.
    if (report) report(!s.plain.empty());
    if (s.plain.empty()) store().deleteValueForKey(key);
    return s.plain;
}

// The text under `key`, parsed; the default (stored with `set`) when unreadable.
template <class T, class Set, class Parse>
T SPUserDefault::readOrStore(const std::string& key, const T& defaultValue, const std::string& defaultText,
                             const Report& report, Set set, Parse parse) {
    // An absent integer with default 5 arrives here as "5" and is parsed without being written to
    // the store; only an empty text leads to a write.
    const std::string& text = readText(key, defaultText, report);
    if (text.empty()) {
        (this->*set)(key, defaultValue);
        // Returned as given, not read back, so a float default is not rounded to six decimals on
        // this path.
        return defaultValue;
    }
    return parse(text);
}

// Any readable text other than "1" counts as false, not as the default.
bool SPUserDefault::getBoolForKey(const std::string& key, bool defaultValue, const Report& report) {
    // Asked without a default: an absent bool is unreadable and gets its default written.
    return readOrStore<bool>(key, defaultValue, "", report, &SPUserDefault::setBoolForKey,
                             [](const std::string& text) { return text == "1"; });
}

int SPUserDefault::getIntegerForKey(const std::string& key, int defaultValue, const Report& report) {
    // atoi's reading, held at the limits: a stored 99999999999 is INT_MAX, not a wrapped value.
    return readOrStore<int>(key, defaultValue, integerText(defaultValue), report, &SPUserDefault::setIntegerForKey,
                            [](const std::string& text) { return ve::saturatedInt(text.c_str()); });
}

// Needed for values beyond the int range: 5000000000 stored by setInteger64ForKey comes back whole
// here, but as 2147483647 from getIntegerForKey.
long long SPUserDefault::getInteger64ForKey(const std::string& key, long long defaultValue, const Report& report) {
    return readOrStore<long long>(key, defaultValue, integerText(defaultValue), report,
                                  &SPUserDefault::setInteger64ForKey,
                                  [](const std::string& text) { return ve::saturatedInt64(text.c_str()); });
}

float SPUserDefault::getFloatForKey(const std::string& key, float defaultValue, const Report& report) {
    return readOrStore<float>(key, defaultValue, floatText(defaultValue), report, &SPUserDefault::setFloatForKey,
                              [](const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); });
}

// A stored empty string looks the same as an unreadable one, so it yields the default, which is
// then written in its place.
std::string SPUserDefault::getStringForKey(const std::string& key, const std::string& defaultValue,
                                           const Report& report) {
    return readOrStore<std::string>(key, defaultValue, defaultValue, report, &SPUserDefault::setStringForKey,
                                    [](const std::string& text) { return text; });
}

// The pattern must hold exactly one conversion for an int, such as "%d": "level_%d" with 7 gives
// "level_7". Results are cut at 63 characters, where long keys differing only in their number
// would become the same.
std::string SPUserDefault::numberedKey(const char* pattern, int number) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, number);
    return key;
}

// The entry is stored under the scrambled key, so that is the name to delete. A later read treats
// the key as absent.
void SPUserDefault::removeValue(const std::string& key) {
    Scratch& s = scratch();
    SPEncryption::encryptInto(key, s.key);
    store().deleteValueForKey(s.key);
}
