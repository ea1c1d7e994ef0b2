// velvo_assets [--manifest-only] <manifest-folder> <output-folder>
// velvo_assets --sheet <sheet.png> <manifest-folder> <pack-folder> [path-prefix…]
//
// Writes the placeholder pack: every picture, sound, font and the body shape
// file the manifest lists, into the output folder at the resource root.
// Pictures flagged "scaled" (those with bodies in the shape file) also get
// copies at half size under "SD/" and double size under "HDR/": the shape file
// is read with a points-per-metre ratio that follows the screen class, so an
// outline only fits a picture of that class's resolution. The run is
// deterministic: the same manifest gives the same bytes.
//
// --sheet lays every picture of an already written pack out on one contact
// sheet with its name under it (only those under the given prefixes, if any).
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/Canvas.h"
#include "assets/ContactSheet.h"
#include "assets/Manifest.h"
#include "assets/Pictures.h"
#include "assets/ShapeFile.h"
#include "assets/Sounds.h"
#include "assets/skeletons/SkeletonPack.h"

#ifndef VELVO_FONT_DIR
#define VELVO_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace fs = std::filesystem;
using namespace velvo_assets;

namespace {

// Files this tool wrote last time, so that an asset dropped from the manifest
// does not linger in the pack. Only files named here are ever deleted.
constexpr const char* kIndexName = ".pack-files";

struct Run {
    fs::path out;
    std::set<std::string> written;  // paths relative to `out`
    std::map<std::string, int> counts;
    std::vector<std::string> errors;

    void fail(const ManifestEntry& e, const std::string& what) { errors.push_back(e.origin + ": " + e.path + ": " + what); }

    bool writeBytes(const std::string& rel, const void* data, std::size_t size) {
        const fs::path target = out / rel;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        const fs::path temp = target.string() + ".part";
        {
            std::ofstream f(temp, std::ios::binary | std::ios::trunc);
            f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
            if (!f) return false;
        }
        fs::rename(temp, target, ec);
        if (ec) return false;
        written.insert(rel);
        return true;
    }
};

std::string extensionOf(const std::string& path) {
    const auto dot = path.find_last_of('.');
    return dot == std::string::npos ? "" : path.substr(dot + 1);
}

bool paintAndSave(Run& run, const ManifestEntry& e, const std::string& rel, int width, int height) {
    Canvas canvas(width, height);
    std::string error;
    if (!paintPicture(e, canvas, error)) {
        run.fail(e, error);
        return false;
    }
    std::error_code ec;
    fs::create_directories((run.out / rel).parent_path(), ec);
    if (!canvas.savePng((run.out / rel).string(), error)) {
        run.fail(e, "cannot write the picture: " + error);
        return false;
    }
    run.written.insert(rel);
    return true;
}

void makePicture(Run& run, const ManifestEntry& e, std::vector<ShapeBody>& bodies) {
    int width = 0, height = 0;
    if (!parsePictureSize(e.size, width, height)) return run.fail(e, "size must be WxH pixels, got \"" + e.size + "\"");
    if (!paintAndSave(run, e, e.path, width, height)) return;
    ++run.counts["pictures"];
    if (e.hasFlag("scaled")) {
        paintAndSave(run, e, "SD/" + e.path, std::max(1, width / 2), std::max(1, height / 2));
        paintAndSave(run, e, "HDR/" + e.path, width * 2, height * 2);
        run.counts["scaled copies"] += 2;
    }
    if (e.hasFlag("outline")) {
        ShapeBody body{bodyNameOf(e.path), {}, width, height};
        std::string error;
        if (!pictureOutline(e, body.outline, error)) return run.fail(e, error);
        bodies.push_back(std::move(body));
    }
}

void makeSound(Run& run, const ManifestEntry& e) {
    double seconds = 0;
    if (!parseSeconds(e.size, seconds)) return run.fail(e, "length must be seconds such as 0.2s, got \"" + e.size + "\"");
    const std::vector<uint8_t> wav = velvo_assets::makeSound(e.shape[0], seconds, e.path);
    if (wav.empty()) return run.fail(e, "unknown sound kind \"" + e.shape[0] + "\" (beep, chirp, silence)");
    if (!run.writeBytes(e.path, wav.data(), wav.size())) return run.fail(e, "cannot write the sound");
    ++run.counts["sounds"];
}

void copyFont(Run& run, const ManifestEntry& e) {
    if (e.shape[0] != "font" || e.shape.size() != 2) return run.fail(e, "fonts take the shape \"font <file in the font folder>\"");
    std::ifstream in(fs::path(VELVO_FONT_DIR) / e.shape[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return run.fail(e, "cannot read " + (fs::path(VELVO_FONT_DIR) / e.shape[1]).string());
    if (!run.writeBytes(e.path, bytes.data(), bytes.size())) return run.fail(e, "cannot write the font");
    ++run.counts["fonts"];
}

void makeShapeFile(Run& run, const ManifestEntry& e, const std::vector<ShapeBody>& bodies) {
    if (e.shape[0] != "shapes") return run.fail(e, "a property list here must have the shape \"shapes\"");
    if (bodies.empty()) return run.fail(e, "no picture carries the \"outline\" flag");
    const std::string text = shapeFileText(bodies, static_cast<float>(e.number("units", 1.0)));
    if (!run.writeBytes(e.path, text.data(), text.size())) return run.fail(e, "cannot write the shape file");
    ++run.counts["shape files"];
}

void removeStaleFiles(const Run& run) {
    std::ifstream previous(run.out / kIndexName);
    for (std::string rel; std::getline(previous, rel);) {
        if (rel.empty() || run.written.count(rel) || rel.find("..") != std::string::npos) continue;
        std::error_code ec;
        fs::remove(run.out / rel, ec);
    }
    std::ofstream index(run.out / kIndexName, std::ios::trunc);
    for (const std::string& rel : run.written) index << rel << "\n";
}

} // namespace

int sheetMain(int argc, char** argv) {
    std::string error;
    if (!openLabelFont(std::string(VELVO_FONT_DIR) + "/DejaVuSans-Bold.ttf", error)) {
        std::fprintf(stderr, "velvo_assets: %s\n", error.c_str());
        return 2;
    }
    const std::vector<std::string> prefixes(argv + 5, argv + argc);
    const std::vector<SheetPicture> pictures = sheetPictures(argv[3], argv[4], prefixes, error);
    int status = 0;
    if (!error.empty()) {
        std::fprintf(stderr, "velvo_assets: %s\n", error.c_str());
        status = 1;
    } else if (!writeContactSheet(argv[4], pictures, argv[2], error)) {
        std::fprintf(stderr, "velvo_assets: cannot write the sheet %s: %s\n", argv[2], error.c_str());
        status = 2;
    } else {
        std::printf("velvo_assets: %zu pictures on %s\n", pictures.size(), argv[2]);
    }
    closeLabelFont();
    TTF_Quit();
    return status;
}

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--sheet") return sheetMain(argc, argv);
    // --manifest-only leaves out the skeletons, which the manifest does not
    // describe (the tool's own tests use it with small manifests).
    const bool manifestOnly = argc == 4 && std::string(argv[1]) == "--manifest-only";
    if (argc != 3 && !manifestOnly) {
        std::fprintf(stderr,
                     "usage: velvo_assets [--manifest-only] <manifest-folder> <output-folder>\n"
                     "       velvo_assets --sheet <sheet.png> <manifest-folder> <pack-folder> [path-prefix...]\n");
        return 2;
    }
    const char* manifestFolder = argv[argc - 2];
    const char* outputFolder = argv[argc - 1];
    const auto started = std::chrono::steady_clock::now();
    const Manifest manifest = loadManifest(manifestFolder);
    if (!manifest.errors.empty()) {
        for (const std::string& error : manifest.errors) std::fprintf(stderr, "velvo_assets: %s\n", error.c_str());
        return 1;
    }

    Run run;
    run.out = outputFolder;
    std::error_code ec;
    fs::create_directories(run.out, ec);
    if (ec) {
        std::fprintf(stderr, "velvo_assets: cannot create %s: %s\n", outputFolder, ec.message().c_str());
        return 2;
    }
    std::string error;
    if (!openLabelFont(std::string(VELVO_FONT_DIR) + "/DejaVuSans-Bold.ttf", error)) {
        std::fprintf(stderr, "velvo_assets: %s\n", error.c_str());
        return 2;
    }

    // Pictures first: the shape file is built from their outlines.
    std::vector<ShapeBody> bodies;
    std::vector<const ManifestEntry*> shapeFiles;
    for (const ManifestEntry& e : manifest.entries) {
        const std::string ext = extensionOf(e.path);
        if (ext == "png") makePicture(run, e, bodies);
        else if (ext == "mp3" || ext == "wav") makeSound(run, e);
        else if (ext == "ttf" || ext == "otf") copyFont(run, e);
        else if (ext == "plist") shapeFiles.push_back(&e);
        else run.fail(e, "unknown kind of file \"." + ext + "\"");
    }
    for (const ManifestEntry* e : shapeFiles) makeShapeFile(run, *e, bodies);
    // The skeletons and their atlas pictures are built in code; they keep
    // their own files, which the stale-file sweep below never touches.
    if (!manifestOnly && !writeSkeletonPack(run.out.string()))
        run.errors.push_back("the skeleton pack could not be written");
    closeLabelFont();
    TTF_Quit();

    if (!run.errors.empty()) {
        for (const std::string& e : run.errors) std::fprintf(stderr, "velvo_assets: %s\n", e.c_str());
        return 1;
    }
    removeStaleFiles(run);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string summary;
    for (const auto& [kind, count] : run.counts) summary += (summary.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    std::printf("velvo_assets: %s in %.2f s\n", summary.c_str(), seconds);
    return 0;
}
