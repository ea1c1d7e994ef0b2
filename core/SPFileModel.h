#pragma once
// A JSON document kept in one file of the writable folder, optionally in the
// scrambled-text format. Derived models set the file name and the scrambled
// flag at construction, then call their own preload(), which runs this one
// first and then adds any members it is missing.
//
// Files are always replaced atomically, so a kill during save() leaves the old
// or the new document. A file that cannot be read is moved aside as
// "<name>.corrupt" and the document starts as an empty object.
#include <rapidjson/document.h>
#include <string>

#include "engine/base/Ref.h"

class SPFileModel : public ve::Ref {
public:
    // `fileName` is relative to the writable folder. Nothing is read until preload().
    explicit SPFileModel(std::string fileName = "", bool scrambled = false);
    ~SPFileModel() override;

    // Loads the document, creating the file with "{}" when it does not exist.
    // Afterwards the root is an object (empty when the file was unreadable).
    virtual void preload();
    virtual std::string getFileName() const;
    // The writable folder followed by the file name.
    virtual std::string getFilePath() const;

    // Writes the whole document as compact JSON. Failures are logged, not reported.
    void save();

    rapidjson::Document::AllocatorType& getAllocator() { return document_.GetAllocator(); }
    rapidjson::Document& getDocument() { return document_; }
    const rapidjson::Document& getDocument() const { return document_; }
    bool isScrambled() const { return scrambled_; }

protected:
    // The file's text for `json`: scrambled when the flag is set.
    std::string encode(const std::string& json) const;

    rapidjson::Document document_;
    std::string fileName_;
    bool scrambled_ = false;
};
