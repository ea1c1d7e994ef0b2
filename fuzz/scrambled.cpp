// The scrambled-text format: any stored text unscrambles without reading
// past it, and plain text of printable bytes survives a round trip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/SPEncryption.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string plain = SPEncryption::decryptString(text);
    for (char c : plain) fuzz::require(c != 0 && static_cast<unsigned char>(c) < 0x80, "unscrambled text is 7-bit");

    bool printable = !text.empty();
    for (char c : text) printable = printable && c >= 1 && static_cast<unsigned char>(c) < 0x80;
    const std::string letters = SPEncryption::encryptString(text);
    fuzz::require(letters.size() % 16 == 0, "scrambled length is a whole number of blocks");
    if (printable) fuzz::require(SPEncryption::decryptString(letters) == text, "round trip");
    return 0;
}
