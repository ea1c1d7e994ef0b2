#include "engine/platform/JsonText.h"

#include <rapidjson/error/en.h>

namespace ve {

namespace {

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Offset of the first number token longer than the limit, or npos. Strings
// are skipped with their escapes, so digits inside them do not count.
std::size_t overlongNumberAt(std::string_view text) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (!isNumberChar(c)) continue;
        std::size_t end = i;
        while (end < text.size() && isNumberChar(text[end])) ++end;
        if (end - i > kMaxJsonNumberLength) return i;
        i = end - 1;
    }
    return std::string_view::npos;
}

} // namespace

bool parseJsonText(std::string_view text, rapidjson::Document& document, std::string* why) {
    if (const std::size_t at = overlongNumberAt(text); at != std::string_view::npos) {
        document.SetNull();
        if (why) *why = "a number longer than " + std::to_string(kMaxJsonNumberLength) + " characters at byte " +
                        std::to_string(at);
        return false;
    }
    // An empty view may have no storage at all; the library is always given some.
    if (text.empty()) text = std::string_view("", 0);
    document.Parse(text.data(), text.size());
    if (!document.HasParseError()) return true;
    if (why) *why = std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at byte " +
                    std::to_string(document.GetErrorOffset());
    return false;
}

} // namespace ve
