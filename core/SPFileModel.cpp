#include "core/SPFileModel.h"

#include <algorithm>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <vector>

#include "core/SPEncryption.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JsonText.h"

namespace {

// Documents whose last save failed. They belong to singletons that live for
// the process, but a document that dies leaves the list all the same.
std::vector<SPFileModel*>& dirtyDocuments() {
    static std::vector<SPFileModel*> documents;
    return documents;
}

} // namespace

SPFileModel::SPFileModel(std::string fileName, bool scrambled)
    : fileName_(std::move(fileName)), scrambled_(scrambled) {}

SPFileModel::~SPFileModel() { setDirty(false); }

std::string SPFileModel::getFileName() const { return fileName_; }

std::string SPFileModel::getFilePath() const { return ve::FileUtils::getInstance()->getWritablePath() + getFileName(); }

std::string SPFileModel::encode(const std::string& json) const {
    return scrambled_ ? SPEncryption::encryptString(json) : json;
}

void SPFileModel::setDirty(bool dirty) {
    if (dirty_ == dirty) return;
    dirty_ = dirty;
    auto& list = dirtyDocuments();
    if (dirty) list.push_back(this);
    else list.erase(std::remove(list.begin(), list.end(), this), list.end());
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
    const std::string path = getFilePath();
    std::string text;
    // Always by the absolute path: a relative name would go through the
    // resource search and never find the player's file again.
    if (!files->readWritableFile(path, text)) {
        text = encode("{}");
        files->writeFileAtomically(path, text);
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
    std::string error;
    const bool wasDirty = dirty_;
    if (!ve::FileUtils::getInstance()->writeFileAtomically(
            getFilePath(), encode(std::string(buffer.GetString(), buffer.GetSize())), &error)) {
        if (!wasDirty) ve::log("%s not saved, kept to try again: %s", getFileName().c_str(), error.c_str());
        setDirty(true);
        return false;
    }
    if (wasDirty) ve::log("%s saved again", getFileName().c_str());
    setDirty(false);
    return true;
}

bool SPFileModel::saveDirtyDocuments() {
    // A copy: each save takes its document off the list.
    const std::vector<SPFileModel*> documents = dirtyDocuments();
    for (SPFileModel* document : documents) document->save();
    return dirtyDocuments().empty();
}
