// The settings store's file: any text either reads or is refused, what reads
// writes back to the same values, and stored integers read within limits.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/StoreText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string why;
    if (ve::parseStore(text, values, why)) {
        std::map<std::string, std::string> again;
        fuzz::require(ve::parseStore(ve::serialiseStore(values), again, why), "a written store reads");
        fuzz::require(again == values, "a written store reads back the same values");
        for (const auto& [key, value] : values) {
            (void)key;
            ve::saturatedInt(value.c_str());
            ve::saturatedInt64(value.c_str());
        }
    }
    ve::saturatedInt(text.c_str());
    return 0;
}
