#include "core/SPFileModel.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/SPEncryption.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

SPFileModel::SPFileModel(std::string fileName, bool scrambled)
    : fileName_(std::move(fileName)), scrambled_(scrambled) {}

SPFileModel::~SPFileModel() = default;

std::string SPFileModel::getFileName() const { return fileName_; }

std::string SPFileModel::getFilePath() const { return ve::FileUtils::getInstance()->getWritablePath() + getFileName(); }

std::string SPFileModel::encode(const std::string& json) const {
    return scrambled_ ? SPEncryption::encryptString(json) : json;
}

void SPFileModel::preload() {
    if (getFileName().empty()) {
        ve::log("Yo forgot to set file name");
        return;
    }
    ve::FileUtils* files = ve::FileUtils::getInstance();
    const std::string path = getFilePath();
    if (!files->isFileExist(path)) files->writeFileAtomically(path, encode("{}"));

    std::string text = files->getStringFromFile(path);
    if (scrambled_) text = SPEncryption::decryptString(text);
    document_.Parse(text.c_str(), text.size());
    if (document_.HasParseError() || !document_.IsObject()) {
        ve::log("invalida data");
        document_.SetObject();
        // Kept for the player's sake: the next save() would otherwise replace it.
        if (files->isFileExist(path)) files->keepAsCorrupt(path);
    }
}

void SPFileModel::save() {
    if (getFileName().empty()) return;
    rapidjson::StringBuffer buffer;
    // Non-ASCII letters go out as \u escapes: a scrambled text holding a byte of
    // 0x80 or above would read back as unreadable and lose the whole document.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> writer(buffer);
    if (!document_.Accept(writer)) {
        // Only a string that is not UTF-8 stops the writer; half a document must not replace the file.
        ve::log("%s not saved: the document holds text that is not UTF-8", getFileName().c_str());
        return;
    }
    ve::FileUtils::getInstance()->writeFileAtomically(getFilePath(), encode(std::string(buffer.GetString(), buffer.GetSize())));
}
