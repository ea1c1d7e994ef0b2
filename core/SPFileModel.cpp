#include "core/SPFileModel.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/SPEncryption.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FileWriter.h"
#include "engine/platform/JsonText.h"

SPFileModel::SPFileModel(std::string fileName, bool scrambled)
    : fileName_(std::move(fileName)), scrambled_(scrambled) {}

// What was handed over stays with the writer: a document that goes still reaches the disk.
SPFileModel::~SPFileModel() = default;

std::string SPFileModel::getFileName() const { return fileName_; }

std::string SPFileModel::getFilePath() const { return ve::FileUtils::getInstance()->getWritablePath() + getFileName(); }

std::string SPFileModel::encode(const std::string& json) const {
    return scrambled_ ? SPEncryption::encryptString(json) : json;
}

bool SPFileModel::parseText(std::string text, bool scrambled, rapidjson::Document& document) {
    if (scrambled) text = SPEncryption::decryptString(text);
    if (ve::parseJsonText(text, document) && document.IsObject()) return true;
    document.SetObject();
    return false;
}

void SPFileModel::preload() {
    if (getFileName().empty()) {
        ve::log("Yo forgot to set file name");
        return;
    }
    ve::FileUtils* files = ve::FileUtils::getInstance();
    ve::FileWriter& writer = ve::FileWriter::forThisProcess();
    const std::string path = getFilePath();
    std::string text;
    // The writer's newest text is what the file will hold; it is this code's
    // own, so it always reads.
    if (writer.pendingText(path, text)) {
        parseText(std::move(text), scrambled_, document_);
        return;
    }
    // Always by the absolute path: a relative name would go through the
    // resource search and never find the player's file again.
    if (!files->readWritableFile(path, text)) {
        text = encode("{}");
        writer.writeText(path, text);
    }
    if (!parseText(std::move(text), scrambled_, document_)) {
        ve::log("invalida data");
        // Kept for the player's sake: the next save() would otherwise replace it.
        const std::string kept = files->existsAt(path) ? files->keepAsCorrupt(path) : "";
        ve::log("%s could not be read; the unreadable copy is kept as %s and the document starts empty", path.c_str(),
                kept.empty() ? "(nothing: it could not be moved)" : kept.c_str());
    }
}

bool SPFileModel::save() {
    if (getFileName().empty()) return true;
    rapidjson::StringBuffer buffer;
    // Non-ASCII letters go out as \u escapes: a scrambled text holding a byte of
    // 0x80 or above would read back as unreadable and lose the whole document.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> writer(buffer);
    if (!document_.Accept(writer)) {
        // Only a string that is not UTF-8 stops the writer; half a document must not replace the file.
        ve::log("%s not saved: the document holds text that is not UTF-8", getFileName().c_str());
        return false;
    }
    ve::FileWriter::forThisProcess().writeText(getFilePath(),
                                               encode(std::string(buffer.GetString(), buffer.GetSize())));
    return true;
}

bool SPFileModel::isDirty() const {
    return !getFileName().empty() && ve::FileWriter::forThisProcess().isPending(getFilePath());
}

// Every file the writer knows, the settings store among them: what was
// handed before a document is written before it in any case.
bool SPFileModel::saveDirtyDocuments() { return ve::FileWriter::forThisProcess().flushAll(); }
