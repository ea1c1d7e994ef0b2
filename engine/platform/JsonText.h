#pragma once
// The one way outside JSON text (documents, skeletons) reaches RapidJSON.
//
// RapidJSON's full-precision number reader reads far past a long run of
// digits ("0.000…" of a few hundred bytes crashed it) and its exponent
// arithmetic overflows on texts like "0E60" after many zeros. So numbers are
// read with the library's normal reader, and a text with a number longer than
// kMaxJsonNumberLength characters is refused before the library sees it: no
// file this game writes comes near that.
#include <cstddef>
#include <rapidjson/document.h>
#include <string>
#include <string_view>

namespace ve {

constexpr std::size_t kMaxJsonNumberLength = 40;

// Parses `text` into `document`. False when it is not JSON or holds an
// over-long number; `why` (when given) then says what and at which byte.
bool parseJsonText(std::string_view text, rapidjson::Document& document, std::string* why = nullptr);

} // namespace ve
