/*
 * Reads and writes the text that cuts page images into named rectangles. parse splits the text
 * into lines and words and hands them to parseLine, which appends to the page and region lists;
 * the first bad line drops the whole atlas. load adds the file access and the page textures, so an
 * atlas that comes straight from parse has none. Regions refer to pages by index, and that index
 * also leads getTexture to the picture.
 */
#include "engine/skeleton/SkeletonAtlas.h"

#include <charconv>
#include <cstdio>
#include <initializer_list>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ve {

namespace {

constexpr int kMaxPageSide = 16384;

// Carriage returns count as blanks, so files with Windows line ends read the same. There is no
// quoting, so a name cannot contain a space.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Names are file names and region names: printable text only. A control
// byte (a NUL above all) would not survive being written out again.
bool isPlainName(std::string_view word) {
    for (char c : word)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// The number must fill the whole word: "12px" stops at 'p' and is refused, as is a value outside
// the int range.
bool parseInt(std::string_view word, int& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// One problem per line, or "" when the line was taken.
std::string parseLine(const std::vector<std::string_view>& words, std::vector<SkeletonAtlas::Page>& pages,
                      std::vector<SkeletonAtlas::Region>& regions) {
    if (words[0] == "page") {
        SkeletonAtlas::Page page;
        if (words.size() != 4 || !parseInt(words[2], page.width) || !parseInt(words[3], page.height) ||
            page.width <= 0 || page.height <= 0 || page.width > kMaxPageSide || page.height > kMaxPageSide)
            return "bad page line";
        if (!isPlainName(words[1])) return "a page file name with a control character";
        page.file = std::string(words[1]);
        pages.push_back(std::move(page));
        return {};
    }
    if (words[0] == "region") {
        if (pages.empty()) return "region before any page";
        SkeletonAtlas::Region r;
        if (words.size() != 6 || !parseInt(words[2], r.x) || !parseInt(words[3], r.y) || !parseInt(words[4], r.width) ||
            !parseInt(words[5], r.height))
            return "bad region line";
        // A region belongs to the latest page line, so the order of lines matters.
        const SkeletonAtlas::Page& page = pages.back();
        // Compared by subtraction: x + width could pass the int range.
        if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.width > page.width - r.x ||
            r.height > page.height - r.y)
            return "region outside its page";
        if (!isPlainName(words[1])) return "a region name with a control character";
        r.name = std::string(words[1]);
        r.page = static_cast<int>(pages.size()) - 1;
        // Pixels become fractions of the page: on a page 256 wide, x 64 and width 32 give u0 0.25
        // and u1 0.375. The page sides were checked to be positive, so the division is defined.
        r.u0 = float(r.x) / float(page.width);
        r.v0 = float(r.y) / float(page.height);
        r.u1 = float(r.x + r.width) / float(page.width);
        r.v1 = float(r.y + r.height) / float(page.height);
        // Names are unique across all pages, not just within one, because findRegion looks up by
        // name alone.
        for (const SkeletonAtlas::Region& other : regions)
            if (other.name == r.name) return "repeated region \"" + r.name + "\"";
        regions.push_back(std::move(r));
        return {};
    }
    return "unknown line";
}

} // namespace

std::shared_ptr<SkeletonAtlas> SkeletonAtlas::parse(std::string_view text, const std::string& source) {
    auto atlas = std::make_shared<SkeletonAtlas>();
    int lineNumber = 0;
    std::size_t start = 0;
    // The last line needs no newline: `end` becomes the text size and `start` one more, which ends
    // the loop. Text ending in a newline gives one more, empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++lineNumber;
        const auto words = splitWords(text.substr(start, end - start));
        if (!words.empty() && words[0][0] != '#') {
            if (std::string problem = parseLine(words, atlas->pages_, atlas->regions_); !problem.empty()) {
                log("atlas %s: line %d: %s", source.c_str(), lineNumber, problem.c_str());
                return nullptr;
            }
        }
        start = end + 1;
    }
    if (atlas->pages_.empty()) {
        log("atlas %s: no page", source.c_str());
        return nullptr;
    }
    return atlas;
}

std::shared_ptr<SkeletonAtlas> SkeletonAtlas::load(const std::string& atlasPath) {
    FileUtils* files = FileUtils::getInstance();
    const std::string text = files->getStringFromFile(atlasPath);
    if (text.empty()) {
        // An empty string can mean a missing file or an empty one; only the file that exists is
        // reported as empty here.
        if (files->isFileExist(atlasPath)) log("atlas %s: empty file", atlasPath.c_str());
        return nullptr;
    }
    std::shared_ptr<SkeletonAtlas> atlas = parse(text, atlasPath);
    if (!atlas) return nullptr;
    const std::size_t slash = atlasPath.rfind('/');
    // Keeps the slash so the page name can be appended: "ui/hero.atlas" gives "ui/", and a bare
    // file name gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : atlasPath.substr(0, slash + 1);
    for (Page& page : atlas->pages_) page.texture = TextureCache::getInstance()->addImage(folder + page.file);
    return atlas;
}

std::string SkeletonAtlas::write(const std::vector<Page>& pages, const std::vector<Region>& regions) {
    // Whole strings, not a fixed line buffer: a long name must not be cut.
    std::string out;
    auto numbers = [&out](std::initializer_list<int> values) {
        for (int v : values) out += ' ' + std::to_string(v);
        out += '\n';
    };
    for (std::size_t p = 0; p < pages.size(); ++p) {
        out += "page " + pages[p].file;
        numbers({pages[p].width, pages[p].height});
        for (const Region& r : regions) {
            // Regions are grouped under their page, since the text has no page index. Reading the
            // result back can therefore change region indices: pages 1, 0, 1 come back in the
            // order 0, 1, 1. A region whose page is not in the list is left out.
            if (r.page != static_cast<int>(p)) continue;
            out += "region " + r.name;
            numbers({r.x, r.y, r.width, r.height});
        }
    }
    return out;
}

int SkeletonAtlas::findRegion(std::string_view name) const {
    for (std::size_t i = 0; i < regions_.size(); ++i)
        if (regions_[i].name == name) return static_cast<int>(i);
    return -1;
}

} // namespace ve
