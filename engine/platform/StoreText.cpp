/*
 * Turns a map of strings into the settings XML and back, and reads stored integers without
 * wrapping. Writer and parser share the two element names below, so changing either makes files
 * already written unreadable or seemingly empty.
 */
#include "engine/platform/StoreText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pugixml.hpp>
#include <sstream>

namespace ve {

namespace {
constexpr const char* kRootName = "settings";
constexpr const char* kEntryName = "entry";
} // namespace

std::string serialiseStore(const std::map<std::string, std::string>& values) {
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

bool parseStore(const std::string& text, std::map<std::string, std::string>& values, std::string& why) {
    // Entries are added to whatever the caller's map holds already; it is not cleared first.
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
        // A repeated key keeps its last value, and an entry without a value attribute reads as an
        // empty string.
        values[key.value()] = entry.attribute("value").value();
    }
    return true;
}

long long saturatedInt64(const char* text) {
    // strtoll already stops at LLONG_MIN / LLONG_MAX on overflow.
    errno = 0;
    return std::strtoll(text, nullptr, 10);
}

// Reads in 64 bits first, so that the limits can be compared before narrowing: "-3000000000" fits
// long long and comes out as -2147483648.
int saturatedInt(const char* text) {
    const long long value = saturatedInt64(text);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace ve
