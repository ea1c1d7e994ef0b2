// The "Date" header of a network-time reply: any header block yields a date
// text or nothing, and any date text is seconds within the sane window or
// wrong data.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "FuzzSupport.h"
#include "progression/SPWorldTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string block(reinterpret_cast<const char*>(data), size);
    long long seconds = 0;
    for (const std::string& text : {SPWorldTimeRequest::dateTextFromHeader(block), block}) {
        if (!SPWorldTimeRequest::secondsFromDateText(text, seconds)) continue;
        // 2020-01-01 and 2101-01-01 in UTC, with a day either side for the zone.
        fuzz::require(seconds >= 1577836800LL - 86400 && seconds < 4133980800LL + 86400, "seconds in the window");
    }
    return 0;
}
