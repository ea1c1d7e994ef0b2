/*
 * Picks one header's value out of a raw header block, reading it line by line from the top; the
 * response's own lookup runs that search over its stored block.
 */
#include "engine/network/HttpResponse.h"

#include <cctype>

namespace ve {
namespace {

// The casts matter: std::tolower is undefined for negative values, which a plain char above 127
// can be.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    const char* space = " \t\r\n";
    std::size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    std::size_t last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

} // namespace

std::optional<std::string> findHttpHeader(std::string_view block, std::string_view name) {
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(start, end - start);
        std::size_t colon = line.find(':');
        // Only the first colon splits, so "Date: Mon 10:20:30" keeps its time whole. A status line
        // such as "HTTP/1.1 200 OK" has no colon and is passed over.
        if (colon != std::string_view::npos && equalsIgnoreCase(trim(line.substr(0, colon)), name))
            return std::string(trim(line.substr(colon + 1)));
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> HttpResponse::findHeader(std::string_view name) const {
    return findHttpHeader(header_, name);
}

} // namespace ve
