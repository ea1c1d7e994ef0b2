/*
 * Holds the conversions of the dynamic value and the property-list reader that builds such values.
 * Text goes through pugixml into a tree, which the parser walks recursively, one Value per
 * element. The first fault abandons the whole list, so a caller gets either the complete map or an
 * empty one, never a part. The conversions are lenient where the parser is strict: a wrong type
 * gives a neutral result.
 */
#include "engine/platform/Value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace ve {

Value::Value(bool v) : type_(Type::Bool), b_(v) {}
// Integers share the double with reals; it holds every 32-bit int exactly.
Value::Value(int v) : type_(Type::Integer), n_(v) {}
Value::Value(double v) : type_(Type::Float), n_(v) {}
Value::Value(std::string v) : type_(Type::String), s_(std::move(v)) {}
// The container sits behind a shared pointer, so copying a Value shares its items instead of
// copying the tree.
Value::Value(ValueVector v) : type_(Type::Vector), vec_(std::make_shared<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_shared<ValueMap>(std::move(v))) {}

bool Value::asBool() const {
    switch (type_) {
    case Type::Bool: return b_;
    case Type::Integer:
    case Type::Float: return n_ != 0;
    // Text is true only in these two spellings: "2" is false, although the integer 2 is true.
    case Type::String: return s_ == "true" || s_ == "1";
    default: return false;
    }
}

int Value::asInt() const {
    switch (type_) {
    case Type::Bool: return b_ ? 1 : 0;
    case Type::Integer: return static_cast<int>(n_);
    // The test is a negated less-than so that NaN, which fails every comparison, gives 0 as well.
    // What passes is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    case Type::Float:
        // Out-of-range reals would make the cast undefined.
        if (!(std::fabs(n_) < 2147483647.0)) return 0;
        return static_cast<int>(n_);
    case Type::String: return std::atoi(s_.c_str());
    default: return 0;
    }
}

float Value::asFloat() const {
    switch (type_) {
    case Type::Bool: return b_ ? 1.f : 0.f;
    case Type::Integer:
    case Type::Float: return static_cast<float>(n_);
    case Type::String: return std::strtof(s_.c_str(), nullptr);
    default: return 0.f;
    }
}

std::string Value::asString() const {
    char buffer[64];
    switch (type_) {
    case Type::Bool: return b_ ? "true" : "false";
    case Type::Integer: std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(n_)); return buffer;
    // Seventeen significant digits bring every double back exactly, at the price of longer text:
    // 0.1 becomes "0.10000000000000001".
    case Type::Float: std::snprintf(buffer, sizeof buffer, "%.17g", n_); return buffer;
    case Type::String: return s_;
    default: return "";
    }
}

const ValueVector& Value::asValueVector() const {
    // Static, because the reference returned must outlive the call.
    static const ValueVector empty;
    return type_ == Type::Vector ? *vec_ : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return type_ == Type::Map ? *map_ : empty;
}

namespace {

// Deeper nesting than any real file has is treated as malformed, so hostile
// input cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Recursive reader for one property list. Each method returns true with `out` set, or false with
// the reason in `error`; on false `out` is left as it was.
struct PlistParser {
    std::string error;

    // Keeps the first reason given, and returns false so that callers can report and leave in one
    // statement.
    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }

    bool parseInteger(const char* text, Value& out) {
        // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE
        // would make a good number look bad.
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(text, &end, 10);
        while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
        // The whole text must be one number that fits an int: "42" followed by a newline passes,
        // while "42x", an empty text and "2147483648" are refused, not clamped.
        if (end == text || *end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
            return fail(std::string("bad <integer> \"") + text + "\"");
        out = Value(static_cast<int>(n));
        return true;
    }

    bool parseReal(const char* text, Value& out) {
        char* end = nullptr;
        double n = std::strtod(text, &end);
        while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
        // strtod accepts "inf" and "nan" and turns "1e999" into infinity, hence the finite test.
        if (end == text || *end != '\0' || !std::isfinite(n)) return fail(std::string("bad <real> \"") + text + "\"");
        out = Value(n);
        return true;
    }

    bool parseValue(const pugi::xml_node& node, Value& out, int depth) {
        // The root has depth 0, so values down to depth 64 are read and one at 65 fails the list.
        if (depth > kMaxDepth) return fail("nested too deeply");
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) {
            ValueMap map;
            // Children come in pairs, a <key> and then its value element, with text nodes between
            // them skipped.
            for (pugi::xml_node key = node.first_child(); key; key = key.next_sibling()) {
                if (key.type() != pugi::node_element) continue;
                if (std::strcmp(key.name(), "key") != 0) return fail(std::string("<") + key.name() + "> where a <key> belongs");
                pugi::xml_node value = key.next_sibling();
                while (value && value.type() != pugi::node_element) value = value.next_sibling();
                if (!value) return fail(std::string("key \"") + key.text().get() + "\" has no value");
                Value parsed;
                if (!parseValue(value, parsed, depth + 1)) return false;
                // A key that occurs twice keeps its last value.
                map[key.text().get()] = std::move(parsed);
                // Moves on to the value, so that the loop's own step lands on the node after the
                // pair.
                key = value;
            }
            out = Value(std::move(map));
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            ValueVector items;
            for (pugi::xml_node item : node.children()) {
                if (item.type() != pugi::node_element) continue;
                Value parsed;
                if (!parseValue(item, parsed, depth + 1)) return false;
                items.push_back(std::move(parsed));
            }
            out = Value(std::move(items));
            return true;
        }
        // Dates and base64 data are kept as their text; nothing in the game reads them.
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
            out = Value(std::string(node.text().get()));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) return parseInteger(node.text().get(), out);
        if (std::strcmp(name, "real") == 0) return parseReal(node.text().get(), out);
        if (std::strcmp(name, "true") == 0) { out = Value(true); return true; }
        if (std::strcmp(name, "false") == 0) { out = Value(false); return true; }
        return fail(std::string("unknown element <") + name + ">");
    }
};

// `source` only names the input in the log lines. The dictionary may stand inside a <plist>
// element or be the document's root itself.
ValueMap parsePlist(const std::string& xml, const char* source) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(xml.data(), xml.size());
    if (!result) {
        log("property list %s: malformed XML (%s at byte %td)", source, result.description(), result.offset);
        return {};
    }
    pugi::xml_node root = document.child("plist");
    pugi::xml_node top = root ? root.first_child() : document.document_element();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top || std::strcmp(top.name(), "dict") != 0) {
        log("property list %s: the root is not a <dict>", source);
        return {};
    }
    PlistParser parser;
    Value value;
    if (!parser.parseValue(top, value, 0)) {
        log("property list %s: %s", source, parser.error.c_str());
        return {};
    }
    // The top element is a <dict>, so this is the parsed map; it is copied out before `value`
    // goes, with nested containers shared rather than duplicated.
    return value.asValueMap();
}

} // namespace

ValueMap readPlistFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    // A miss has been logged by the lookup already.
    std::string full = files->fullPathForFilename(path);
    if (full.empty()) return {};
    return parsePlist(files->getStringFromFile(full), path.c_str());
}

ValueMap readPlistString(const std::string& xml) { return parsePlist(xml, "(text)"); }

// sscanf does not count %n, so a full match returns 3. For "{1, 2}" `consumed` is 6, the text's
// size; for "{1, 2}x" it is 6 against 7, which is refused. The finite test is needed because %f
// also reads "inf" and "nan".
Vec2 pointFromString(const std::string& text) {
    float x = 0, y = 0;
    char close = 0;
    int consumed = 0;
    // The trailing %n proves that nothing but spaces follows the closing brace.
    if (std::sscanf(text.c_str(), " { %f , %f %c %n", &x, &y, &close, &consumed) != 3 || close != '}' ||
        static_cast<std::size_t>(consumed) != text.size() || !std::isfinite(x) || !std::isfinite(y))
        return {};
    return {x, y};
}

} // namespace ve
