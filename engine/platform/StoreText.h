#pragma once
// The text forms the settings store shares with its readers: the file's XML
// and the reading of stored integers. Free functions so that tests and the
// fuzzing harnesses reach them without a store.
#include <map>
#include <string>

namespace ve {

// The file's text for `values` (UTF-8 XML, one element per entry). Keys and
// values live in attributes, where every control character is escaped, so
// any text comes back as it went in.
std::string serialiseStore(const std::map<std::string, std::string>& values);
// False (with the reason in `why`) when `text` is not a store this code wrote:
// truncated, foreign, empty. `values` then holds what was read before the fault.
bool parseStore(const std::string& text, std::map<std::string, std::string>& values, std::string& why);

// The leading decimal integer of `text` (atoi's reading: leading white space,
// an optional sign, digits; 0 when none), held at the type's limits instead
// of wrapping: "99999999999" reads as 2147483647.
int saturatedInt(const char* text);
long long saturatedInt64(const char* text);

} // namespace ve
