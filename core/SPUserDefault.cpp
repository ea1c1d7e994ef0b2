#include "core/SPUserDefault.h"

#include <cstdio>
#include <cstdlib>

#include "core/SPEncryption.h"
#include "engine/platform/UserDefault.h"

namespace {

ve::UserDefault& store() { return *ve::UserDefault::getInstance(); }

std::string integerText(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

std::string floatText(float value) {
    // "%f" of the largest float needs 46 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

void put(const std::string& key, const std::string& text) {
    store().setStringForKey(SPEncryption::encryptString(key), SPEncryption::encryptString(text));
}

} // namespace

SPUserDefault* SPUserDefault::getInstance() {
    static SPUserDefault instance;
    return &instance;
}

void SPUserDefault::setBoolForKey(const std::string& key, bool value) { put(key, integerText(value ? 1 : 0)); }
void SPUserDefault::setIntegerForKey(const std::string& key, int value) { put(key, integerText(value)); }
void SPUserDefault::setFloatForKey(const std::string& key, float value) { put(key, floatText(value)); }
void SPUserDefault::setStringForKey(const std::string& key, const std::string& value) { put(key, value); }

std::string SPUserDefault::readText(const std::string& key, const std::string& defaultText, const Report& report) {
    std::string stored =
        store().getStringForKey(SPEncryption::encryptString(key), SPEncryption::encryptString(defaultText));
    std::string text = SPEncryption::decryptString(stored);
    if (report) report(!text.empty());
    if (text.empty()) store().deleteValueForKey(key);
    return text;
}

// The text under `key`, parsed; the default (stored with `set`) when unreadable.
template <class T, class Set, class Parse>
T SPUserDefault::readOrStore(const std::string& key, const T& defaultValue, const std::string& defaultText,
                             const Report& report, Set set, Parse parse) {
    std::string text = readText(key, defaultText, report);
    if (text.empty()) {
        (this->*set)(key, defaultValue);
        return defaultValue;
    }
    return parse(text);
}

bool SPUserDefault::getBoolForKey(const std::string& key, bool defaultValue, const Report& report) {
    // Asked without a default: an absent bool is unreadable and gets its default written.
    return readOrStore<bool>(key, defaultValue, "", report, &SPUserDefault::setBoolForKey,
                             [](const std::string& text) { return text == "1"; });
}

int SPUserDefault::getIntegerForKey(const std::string& key, int defaultValue, const Report& report) {
    return readOrStore<int>(key, defaultValue, integerText(defaultValue), report, &SPUserDefault::setIntegerForKey,
                            [](const std::string& text) {
                                // atoi's reading, without its undefined overflow.
                                return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
                            });
}

float SPUserDefault::getFloatForKey(const std::string& key, float defaultValue, const Report& report) {
    return readOrStore<float>(key, defaultValue, floatText(defaultValue), report, &SPUserDefault::setFloatForKey,
                              [](const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); });
}

std::string SPUserDefault::getStringForKey(const std::string& key, const std::string& defaultValue,
                                           const Report& report) {
    return readOrStore<std::string>(key, defaultValue, defaultValue, report, &SPUserDefault::setStringForKey,
                                    [](const std::string& text) { return text; });
}

std::string SPUserDefault::numberedKey(const char* pattern, int number) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, number);
    return key;
}

void SPUserDefault::removeValue(const std::string& key) { store().deleteValueForKey(SPEncryption::encryptString(key)); }
