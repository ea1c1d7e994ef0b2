#include "engine/platform/UserDefault.h"

#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace ve {

namespace {

constexpr const char* kFileName = "UserDefault.xml";
constexpr const char* kRootName = "settings";
constexpr const char* kEntryName = "entry";

std::string storePath() { return FileUtils::getInstance()->getWritablePath() + kFileName; }

// Keys and values live in attributes: the writer escapes every control
// character there, so any text (spaces only, line breaks, '\r') comes back as
// it went in.
std::string serialise(const std::map<std::string, std::string>& values) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kRootName);
    for (const auto& [key, value] : values) {
        pugi::xml_node entry = root.append_child(kEntryName);
        entry.append_attribute("key") = key.c_str();
        entry.append_attribute("value") = value.c_str();
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

// False when the text is not a store this code wrote (truncated, foreign, empty).
bool parse(const std::string& text, std::map<std::string, std::string>& values, std::string& why) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result) {
        why = result.description();
        return false;
    }
    pugi::xml_node root = document.child(kRootName);
    if (!root) {
        why = "no <settings> element";
        return false;
    }
    for (pugi::xml_node entry : root.children(kEntryName)) {
        pugi::xml_attribute key = entry.attribute("key");
        if (!key) {
            why = "an entry without a key";
            return false;
        }
        values[key.value()] = entry.attribute("value").value();
    }
    return true;
}

std::string formatFloat(float value) {
    char buffer[64];
    // Nine significant digits bring every float back exactly.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

} // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

void UserDefault::reset() {
    UserDefault* store = getInstance();
    store->values_.clear();
    store->loaded_ = false;
    store->dirty_ = false;
    store->writeFailing_ = false;
}

void UserDefault::load() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    FileUtils* files = FileUtils::getInstance();
    const std::string path = storePath();
    if (!files->isFileExist(path)) return;
    std::string why;
    if (parse(files->getStringFromFile(path), values_, why)) return;
    values_.clear();
    std::string kept = files->keepAsCorrupt(path);
    log("settings store %s unreadable (%s); kept as %s, starting empty", path.c_str(), why.c_str(),
        kept.empty() ? "(not moved)" : kept.c_str());
}

const std::string* UserDefault::find(const std::string& key) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void UserDefault::put(const std::string& key, std::string text) {
    load();
    auto it = values_.find(key);
    if (it != values_.end() && it->second == text) return;
    values_[key] = std::move(text);
    dirty_ = true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const std::string* text = find(key);
    return text ? *text == "true" || *text == "1" : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const std::string* text = find(key);
    return text ? std::atoi(text->c_str()) : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const std::string* text = find(key);
    return text ? std::strtof(text->c_str(), nullptr) : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const std::string* text = find(key);
    return text ? *text : defaultValue;
}

bool UserDefault::hasKey(const std::string& key) { return find(key) != nullptr; }

void UserDefault::setBoolForKey(const std::string& key, bool value) { put(key, value ? "true" : "false"); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { put(key, std::to_string(value)); }
void UserDefault::setFloatForKey(const std::string& key, float value) { put(key, formatFloat(value)); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { put(key, value); }

void UserDefault::deleteValueForKey(const std::string& key) {
    load();
    if (values_.erase(key) > 0) dirty_ = true;
}

bool UserDefault::flush() {
    if (!dirty_) return true;
    std::string error;
    if (!FileUtils::getInstance()->writeFileAtomically(storePath(), serialise(values_), &error)) {
        // Stays dirty so the next frame tries again; one line per failing stretch.
        if (!writeFailing_) log("settings store not written: %s", error.c_str());
        writeFailing_ = true;
        return false;
    }
    if (writeFailing_) log("settings store written again");
    writeFailing_ = false;
    dirty_ = false;
    return true;
}

} // namespace ve
