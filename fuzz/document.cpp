// The JSON documents (shop, levels): plain or scrambled file text, read the
// way the loader reads it; a document that reads saves and reads again.
#include <cstddef>
#include <cstdint>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

#include "FuzzSupport.h"
#include "core/SPEncryption.h"
#include "core/SPFileModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    if (size == 0) return 0;
    // The first byte picks the form; scrambled inputs are scrambled here so
    // that the JSON reader behind the unscrambling sees varied text too.
    const bool scrambled = data[0] & 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (scrambled && (data[0] & 2)) text = SPEncryption::encryptString(text);
    rapidjson::Document document;
    if (!SPFileModel::parseText(text, scrambled, document)) {
        fuzz::require(document.IsObject() && document.MemberCount() == 0, "an unreadable document is empty");
        return 0;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> writer(buffer);
    if (!document.Accept(writer)) return 0;  // text that is not UTF-8 is never saved
    rapidjson::Document again;
    fuzz::require(SPFileModel::parseText(std::string(buffer.GetString(), buffer.GetSize()), false, again),
                  "a saved document reads");
    return 0;
}
